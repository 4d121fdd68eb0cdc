#include "player/note_tables.h"

#include <gtest/gtest.h>

namespace voxar::player {
namespace {

// Note byte: octave in the high nibble, semitone 1..12 (C..B) in the low nibble.
constexpr uint16_t NoteByte(int octave, int semitone) {
    return static_cast<uint16_t>(octave * 16 + semitone);
}

TEST(NoteTables, KnownPitchesInBothIndexings) {
    // A-4 (note byte 4Ah): F-number 241h in block 4; the speaker divisor 0A98h (439.4 Hz).
    const uint16_t a4 = NoteByte(4, 10);
    EXPECT_EQ(FmPlayerNoteTable[a4 - 1], 0x1241);
    EXPECT_EQ(FmPreviewTable[a4], 0x1241);
    EXPECT_EQ(SpeakerPlayerNoteTable[a4 - 1], 0x0A98);
    EXPECT_EQ(SpeakerPreviewTable[a4], 0x0A98);
    // C-0 and B-7, the ends of the filled range.
    EXPECT_EQ(FmPlayerNoteTable[NoteByte(0, 1) - 1], 0x0157);
    EXPECT_EQ(FmPlayerNoteTable[NoteByte(7, 12) - 1], 0x1E87);
    EXPECT_EQ(SpeakerPlayerNoteTable[NoteByte(7, 12) - 1], 0x012E);
}

TEST(NoteTables, PreviewTablesAreThePlayersShiftedByOne) {
    for (size_t n = 1; n <= 128; ++n) {
        EXPECT_EQ(FmPreviewTable[n], FmPlayerNoteTable[n - 1]) << n;
        if (n > 2) {
            EXPECT_EQ(SpeakerPreviewTable[n], SpeakerPlayerNoteTable[n - 1]) << n;
        }
    }
    // The speaker preview's two lowest notes hold FFFFh where the player has FEFFh.
    EXPECT_EQ(SpeakerPreviewTable[1], 0xFFFF);
    EXPECT_EQ(SpeakerPreviewTable[2], 0xFFFF);
    EXPECT_EQ(SpeakerPlayerNoteTable[0], 0xFEFF);
    EXPECT_EQ(SpeakerPlayerNoteTable[1], 0xFEFF);
    // Entry 0 and everything past note byte 128 stay 0.
    EXPECT_EQ(FmPreviewTable[0], 0);
    EXPECT_EQ(SpeakerPreviewTable[0], 0);
    for (size_t n = 129; n < kPreviewTableSize; ++n) {
        EXPECT_EQ(FmPreviewTable[n], 0) << n;
        EXPECT_EQ(SpeakerPreviewTable[n], 0) << n;
    }
}

TEST(NoteTables, UnusedSlotsAndHighOctavesAreSilent) {
    for (size_t index = 0; index < kPlayerTableSize; ++index) {
        const bool used = index / 16 < 8 && index % 16 < 12;
        EXPECT_EQ(FmPlayerNoteTable[index] != 0, used) << index;
        EXPECT_EQ(SpeakerPlayerNoteTable[index] != 0, used) << index;
    }
}

}  // namespace
}  // namespace voxar::player

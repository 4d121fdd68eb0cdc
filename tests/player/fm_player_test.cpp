// The FM player at register level: what reaches the OPL2, in which order, from small songs
// written straight into the song block. Writes are observed as --opl-log records them.
#include <gtest/gtest.h>

#include <vector>

#include "player/note_tables.h"
#include "player_test_support.h"

namespace voxar::player {
namespace {

using testing::Bench;
using testing::Cell;
using testing::RegValue;

// The low byte of a note's table word goes to A0h and the high byte, with the key-on bit 20h, to
// B0h. A-4 is 1241h, so the expected lists show 41h and then 12h | 20h = 32h.
constexpr uint8_t kA4 = 0x4A;  // block 4, F-number 241h
constexpr uint8_t kB4 = 0x4C;  // block 4, F-number 287h
// Must equal the length of kResetSequence. The tests pass it to Writes() as a start index, so a
// wrong count would leave reset writes in the result or swallow the song's first ones.
constexpr size_t kResetWrites = 13;

// Compared as a whole, so the order counts as much as the values. 01h = 20h turns waveform select
// on; without it an OPL2 ignores the waveforms that instruments write to E0h and up.
const std::vector<RegValue> kResetSequence = {
    {0xB8, 0x00}, {0xB7, 0x00}, {0xB6, 0x00}, {0xB5, 0x00}, {0xB4, 0x00},
    {0xB3, 0x00}, {0xB2, 0x00}, {0xB1, 0x00}, {0xB0, 0x00}, {0xBD, 0xC0},
    {0x01, 0x20}, {0x04, 0x00}, {0x08, 0x00}};

TEST(FmPlayerRegisters, StartResetsTheChipChannelEightFirstWithWaveformSelectOn) {
    // The delay mode must not change which registers are written or in what order; the ticks of
    // the writes are not compared here.
    for (uint16_t delay_mode : {testing::kNoWaits, testing::kWaits}) {
        Bench bench(4);
        bench.StartFm(delay_mode);
        EXPECT_EQ(bench.Writes(), kResetSequence) << "delay mode " << delay_mode;
    }
}

// The channel is min(tracks, 9) - 1 - track: of 4 tracks, track 1 lands on channel 2; of 12, track
// 0 lands on channel 8 and track 8 on channel 0.
struct AssignmentCase {
    uint8_t tracks, track, channel;
};

TEST(FmPlayerRegisters, TrackTPlaysOnChannelCountMinusOneMinusT) {
    const AssignmentCase cases[] = {{1, 0, 0}, {4, 0, 3},  {4, 3, 0}, {4, 1, 2},
                                    {9, 0, 8}, {12, 0, 8}, {12, 8, 0}};
    for (const AssignmentCase& k : cases) {
        Bench bench(k.tracks);
        bench.SetCell(0, 0, k.track, {kA4, 0, 0, 0});
        bench.StartFm();
        bench.RunTicks(1);
        const auto c = k.channel;
        // With instrument 0 no operator is programmed, which leaves three writes. The key-off has
        // to come first: the chip starts an envelope when the key-on bit goes from 0 to 1, so a
        // note over a sounding one would otherwise not be struck again.
        const std::vector<RegValue> expected = {{static_cast<uint8_t>(0xB0 + c), 0x00},
                                                {static_cast<uint8_t>(0xA0 + c), 0x41},
                                                {static_cast<uint8_t>(0xB0 + c), 0x32}};
        EXPECT_EQ(bench.Writes(kResetWrites), expected)
            << "T " << int{k.tracks} << " track " << int{k.track};
        // The flags are indexed by OPL channel, not by track: with 4 tracks, track 0 raises slot
        // 3. Slots 9 to 17 belong to no FM channel and must read 0.
        for (uint16_t slot = 0; slot < 18; ++slot)
            EXPECT_EQ(bench.player.TakeNoteFlag(slot), slot == c ? 0xFF : 0)
                << "T " << int{k.tracks} << " slot " << slot;
    }
}

TEST(FmPlayerRegisters, TracksBeyondNineAreNotPlayed) {
    Bench bench(12);
    // Tracks 0 to 8 stay empty, and these cells carry both a note and an FM instrument, so playing
    // one of them would show up as writes after the reset.
    for (uint8_t t = 9; t < 12; ++t)
        bench.SetCell(0, 0, t, {kA4, 1, 0, 0});
    bench.SetInstrument(1, {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    bench.StartFm();
    bench.RunTicks(3);
    EXPECT_TRUE(bench.Writes(kResetWrites).empty());
}

// Instrument 1's sound parameters: kind, then 11h..1Ch for bytes 1..12.
constexpr std::array<uint8_t, 13> Parameters(uint8_t kind) {
    // Byte n holds 10h + n, so a value in an expected list names its source: 17h is byte 7. Byte
    // 11 (1Bh) turns up in none of the lists.
    return {kind, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C};
}

TEST(FmPlayerRegisters, AnFmInstrumentProgramsBothOperatorsAfterTheKeyOff) {
    Bench bench(6);  // track 1 lands on channel 4: modulator 09h, carrier 0Ch
    bench.SetInstrument(1, Parameters(2));
    bench.SetCell(0, 0, 1, {kA4, 1, 0, 0});
    bench.StartFm();
    bench.RunTicks(1);
    // Bytes 1 to 6 serve the modulator and 7 to 12 the carrier, written in pairs at register base
    // plus operator offset: 20h + 09h = 29h, 20h + 0Ch = 2Ch. C0h exists once per channel, hence
    // the single C4h write. All of it falls between key-off and key-on.
    const std::vector<RegValue> expected = {{0xB4, 0x00}, {0x29, 0x11}, {0x2C, 0x17}, {0x49, 0x12},
                                            {0x4C, 0x18}, {0x69, 0x13}, {0x6C, 0x19}, {0x89, 0x14},
                                            {0x8C, 0x1A}, {0xC4, 0x15}, {0xE9, 0x16}, {0xEC, 0x1C},
                                            {0xA4, 0x41}, {0xB4, 0x32}};
    EXPECT_EQ(bench.Writes(kResetWrites), expected);
}

TEST(FmPlayerRegisters, InstrumentsOfAnotherKindWriteNothing) {
    // Only the operator writes drop out for these kinds; the note in the same cell must still
    // play.
    for (uint8_t kind : {0, 1, 3, 0xFF}) {
        Bench bench(1);
        bench.SetInstrument(1, Parameters(kind));
        bench.SetCell(0, 0, 0, {kA4, 1, 0, 0});
        bench.StartFm();
        bench.RunTicks(1);
        const std::vector<RegValue> expected = {{0xB0, 0x00}, {0xA0, 0x41}, {0xB0, 0x32}};
        EXPECT_EQ(bench.Writes(kResetWrites), expected) << "kind " << int{kind};
    }
}

TEST(FmPlayerRegisters, AnInstrumentWithoutANoteReprogramsWhileTheNoteSounds) {
    Bench bench(1);
    bench.SetInstrument(2, Parameters(2));
    bench.SetCell(0, 0, 0, {kA4, 0, 0, 0});
    bench.SetCell(0, 1, 0, {0, 2, 0, 0});
    bench.StartFm();
    // At speed 7 row 1 falls on the eighth tick, which is index 7 in WritesByTick().
    bench.RunTicks(8);
    const auto ticks = bench.WritesByTick();
    ASSERT_EQ(ticks.size(), 8u);
    const std::vector<RegValue> expected = {{0x20, 0x11}, {0x23, 0x17}, {0x40, 0x12}, {0x43, 0x18},
                                            {0x60, 0x13}, {0x63, 0x19}, {0x80, 0x14}, {0x83, 0x1A},
                                            {0xC0, 0x15}, {0xE0, 0x16}, {0xE3, 0x1C}};
    EXPECT_EQ(ticks[7], expected);  // no key-off, no A0h/B0h: the note goes on
}

// Writes per tick for ticks 1..9 (rows at ticks 1 and 8, speed 7) under each effect.
struct ConditionCase {
    const char* name;
    Cell row0, row1;
    // 3 is a note start (key-off, A0h, B0h), 2 a pitch rewrite (A0h, B0h), 0 an idle tick. An
    // effect in the note's own row adds nothing to that tick's 3, and an empty row 1 lets a
    // running effect go on.
    std::vector<size_t> writes;
};

TEST(FmPlayerRegisters, TheTickUpdateWritesOnlyUnderItsFiveConditions) {
    const ConditionCase cases[] = {
        {"a note alone", {kA4, 0, 0, 0}, {}, {3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"arpeggio", {kA4, 0, 0x0, 0x47}, {}, {3, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"slide up", {kA4, 0, 0x2, 0x01}, {}, {3, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"slide down", {kA4, 0, 0x1, 0x01}, {}, {3, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"retrigger", {kA4, 0, 0xA, 0x03}, {}, {3, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"once up", {kA4, 0, 0, 0}, {0, 0, 0x3, 0x05}, {3, 0, 0, 0, 0, 0, 0, 2, 0}},
        {"once down", {kA4, 0, 0, 0}, {0, 0, 0x4, 0x05}, {3, 0, 0, 0, 0, 0, 0, 2, 0}},
        {"unused effects", {kA4, 0, 0x7, 0x33}, {0, 0, 0xD, 0x10}, {3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"slide stopped", {kA4, 0, 0x2, 0x01}, {0, 0, 0x2, 0x00}, {3, 2, 2, 2, 2, 2, 2, 0, 0}},
    };
    for (const ConditionCase& k : cases) {
        Bench bench(1);
        bench.SetCell(0, 0, 0, k.row0);
        bench.SetCell(0, 1, 0, k.row1);
        bench.StartFm();
        bench.RunTicks(9);
        std::vector<size_t> counts;
        for (const auto& tick : bench.WritesByTick())
            counts.push_back(tick.size());
        EXPECT_EQ(counts, k.writes) << k.name;
    }
}

TEST(FmPlayerRegisters, OncePitchMovesRewriteTheWholeWord) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {kA4, 0, 0, 0});
    bench.SetCell(0, 1, 0, {0, 0, 0x3, 0xC0});  // 1241h + C0h = 1301h
    bench.SetCell(0, 2, 0, {0, 0, 0x4, 0x02});  // 12FFh
    bench.StartFm();
    bench.RunTicks(15);
    const auto ticks = bench.WritesByTick();
    // The sum carries out of the low byte, so writing A0h alone would leave the old 12h in B0h and
    // sound the wrong pitch.
    EXPECT_EQ(ticks[7], (std::vector<RegValue>{{0xA0, 0x01}, {0xB0, 0x33}}));
    EXPECT_EQ(ticks[14], (std::vector<RegValue>{{0xA0, 0xFF}, {0xB0, 0x32}}));
}

TEST(FmPlayerRegisters, F02KeysOffAndLaterRewritesStayWithoutKeyOnUntilTheNextNote) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {kA4, 0, 0, 0});
    bench.SetCell(0, 1, 0, {0, 0, 0xF, 0x02});
    bench.SetCell(0, 2, 0, {0, 0, 0x2, 0x10});  // slide: written every tick, keyed off
    bench.SetCell(0, 3, 0, {0, 0, 0x3, 0x01});
    bench.SetCell(0, 4, 0, {kA4, 0, 0, 0});
    bench.StartFm();
    bench.RunTicks(29);
    const auto ticks = bench.WritesByTick();
    EXPECT_EQ(ticks[7], (std::vector<RegValue>{{0xB0, 0x00}}));
    // The slide's first tick writes the pitch unmoved; the 10h steps show from the next tick on.
    // B0h is 12h here, the high byte of 1241h without 20h.
    EXPECT_EQ(ticks[14], (std::vector<RegValue>{{0xA0, 0x41}, {0xB0, 0x12}}));
    EXPECT_EQ(ticks[15], (std::vector<RegValue>{{0xA0, 0x51}, {0xB0, 0x12}}));
    // Row 3 moves the pitch once more, 1241h + 7 x 10h + 1, and the slide goes on (only a note
    // ends it): every rewrite without the key-on bit.
    EXPECT_EQ(ticks[21], (std::vector<RegValue>{{0xA0, 0xB2}, {0xB0, 0x12}}));
    EXPECT_EQ(ticks[22], (std::vector<RegValue>{{0xA0, 0xC2}, {0xB0, 0x12}}));
    // The new note starts again from the table word 1241h, with nothing left of the slide, and
    // brings the key-on bit back.
    EXPECT_EQ(ticks[28], (std::vector<RegValue>{{0xB0, 0x00}, {0xA0, 0x41}, {0xB0, 0x32}}));
}

TEST(FmPlayerRegisters, Effect5SetsTheCarrierLevelAtOnce) {
    struct Case {
        uint8_t tracks, track, reg;
    };
    // The register is 40h plus the carrier offset of the track's channel: track 5 of 9 plays on
    // channel 3, carrier 0Bh, so 4Bh. Two ticks are run to show that the level is written once and
    // not repeated.
    for (const Case& k : {Case{1, 0, 0x43}, Case{9, 0, 0x55}, Case{9, 5, 0x4B}}) {
        Bench bench(k.tracks);
        bench.SetCell(0, 0, k.track, {0, 0, 0x5, 0x2A});
        bench.StartFm();
        bench.RunTicks(2);
        EXPECT_EQ(bench.Writes(kResetWrites), (std::vector<RegValue>{{k.reg, 0x2A}}))
            << "track " << int{k.track} << " of " << int{k.tracks};
    }
}

TEST(FmPlayerRegisters, TheArpeggioWrapsInsideTheFNumberAndKeepsTheBlock) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {kB4, 0, 0x3, 0xFF});  // 1287h + FFh = 1386h
    bench.SetCell(0, 1, 0, {0, 0, 0x3, 0x6A});    // 13F0h: F-number 3F0h in block 4
    bench.SetCell(0, 2, 0, {0, 0, 0x0, 0x20});
    bench.StartFm();
    bench.RunTicks(17);
    const auto ticks = bench.WritesByTick();
    // F-numbers 010h and 3D0h in turn, block 4 (B0h = 20h key on | 10h block 4 | F bits 8-9).
    EXPECT_EQ(ticks[14], (std::vector<RegValue>{{0xA0, 0x10}, {0xB0, 0x30}}));
    EXPECT_EQ(ticks[15], (std::vector<RegValue>{{0xA0, 0xD0}, {0xB0, 0x33}}));
    EXPECT_EQ(ticks[16], (std::vector<RegValue>{{0xA0, 0x10}, {0xB0, 0x30}}));
}

TEST(FmPlayerRegisters, SlidesCarryIntoTheBlockAndBeyondBitTwelve) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {0x7C, 0, 0x2, 0xFF});  // B-7: 1E87h, up FFh a tick
    bench.StartFm();
    bench.RunTicks(4);
    const auto ticks = bench.WritesByTick();
    // 1E87h, 1F86h, 2085h (bit 13 lands on B0h bit 5), 2184h.
    EXPECT_EQ(ticks[0], (std::vector<RegValue>{{0xB0, 0x00}, {0xA0, 0x87}, {0xB0, 0x3E}}));
    EXPECT_EQ(ticks[1], (std::vector<RegValue>{{0xA0, 0x86}, {0xB0, 0x3F}}));
    // The key-on bit is merged by OR: 20h | 20h stays 20h, where an addition would give 40h and
    // key the note off. Block and F-number bits 8-9 are 0 from here, so the pitch drops sharply.
    EXPECT_EQ(ticks[2], (std::vector<RegValue>{{0xA0, 0x85}, {0xB0, 0x20}}));
    EXPECT_EQ(ticks[3], (std::vector<RegValue>{{0xA0, 0x84}, {0xB0, 0x21}}));

    Bench down(1);
    down.SetCell(0, 0, 0, {0x41, 0, 0x1, 0x80});  // C-4: 1157h, down 80h a tick
    down.StartFm();
    down.RunTicks(3);
    const auto falling = down.WritesByTick();
    // 1157h, 10D7h, 1057h: still block 4; then 0FD7h in block 3.
    EXPECT_EQ(falling[2], (std::vector<RegValue>{{0xA0, 0x57}, {0xB0, 0x30}}));
    down.RunTicks(1);
    // WritesByTick() returns a fresh copy, so it is called again after the extra tick. The borrow
    // turns F-number 057h in block 4 into 3D7h in block 3, which sounds higher although the word
    // fell.
    EXPECT_EQ(down.WritesByTick()[3], (std::vector<RegValue>{{0xA0, 0xD7}, {0xB0, 0x2F}}));
}

TEST(FmPlayerRegisters, StopKeysOffAndMutesChannelsEightToZero) {
    // All nine channels are silenced whatever the track count, so the same list must come out for
    // 1 track and for 12.
    for (uint8_t tracks : {1, 12}) {
        Bench bench(tracks);
        bench.SetCell(0, 0, 0, {kA4, 0, 0, 0});
        bench.StartFm();
        bench.RunTicks(2);
        // Marks where the song's own writes end, so that the comparison covers only what
        // StopFmPlayer() sends.
        const size_t before = bench.opl.size();
        bench.player.StopFmPlayer();
        // Each key-off is followed by FFh in the carrier's level register, the greatest
        // attenuation, so a note still in its release is muted too.
        const std::vector<RegValue> expected = {
            {0xB8, 0x00}, {0x55, 0xFF}, {0xB7, 0x00}, {0x54, 0xFF}, {0xB6, 0x00}, {0x53, 0xFF},
            {0xB5, 0x00}, {0x4D, 0xFF}, {0xB4, 0x00}, {0x4C, 0xFF}, {0xB3, 0x00}, {0x4B, 0xFF},
            {0xB2, 0x00}, {0x45, 0xFF}, {0xB1, 0x00}, {0x44, 0xFF}, {0xB0, 0x00}, {0x43, 0xFF}};
        EXPECT_EQ(bench.Writes(before), expected) << int{tracks} << " tracks";
    }
}

}  // namespace
}  // namespace voxar::player

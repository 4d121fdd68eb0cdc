#pragma once
// The pitch tables of both outputs, from one source: 8 octaves of the 12 semitones C..B, 16 slots
// an octave (the four unused slots of every octave, and octaves 8 to 15, hold 0).
// - The players' tables are indexed by note byte - 1: entry (octave x 16 + semitone).
// - The editors' preview tables are indexed by the note byte itself and hold 193 entries
//   (0..192), of which note bytes 1..128 are filled: the same note byte gives the same pitch.
#include <array>
#include <cstddef>
#include <cstdint>

namespace voxar::player {

// OPL2 F-numbers of C..B within one block; the block is the octave.
inline constexpr std::array<uint16_t, 12> kFmFNumbers = {0x157, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA,
                                                         0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287};

// PIT channel 2 divisors (1 193 182 Hz / divisor) in equal temperament from C-0 at 16.35 Hz; the
// two lowest tones lie below what a 16-bit divisor reaches and are held at FEFFh.
inline constexpr std::array<std::array<uint16_t, 12>, 8> kSpeakerDivisors = {{
    {0xFEFF, 0xFEFF, 0xFDFF, 0xEFA2, 0xE241, 0xD582, 0xC998, 0xBE3D, 0xB38A, 0xA97C, 0x9FF2,
     0x96FC},
    {0x8E89, 0x8683, 0x7EF7, 0x77D9, 0x7121, 0x6AC7, 0x64C6, 0x5F1F, 0x59CA, 0x54BE, 0x4FFD,
     0x4B7E},
    {0x4742, 0x4342, 0x3F7B, 0x3BEC, 0x388F, 0x3562, 0x3263, 0x2F8F, 0x2CE4, 0x2A5F, 0x27FE,
     0x25C0},
    {0x23A1, 0x21A1, 0x1FBE, 0x1DF6, 0x1C48, 0x1AB1, 0x1932, 0x17C8, 0x1672, 0x1530, 0x13FF,
     0x12E0},
    {0x11D1, 0x10D1, 0x0FDF, 0x0EFB, 0x0E24, 0x0D59, 0x0C99, 0x0BE4, 0x0B39, 0x0A98, 0x0A00,
     0x0970},
    {0x08E8, 0x0868, 0x07F0, 0x077E, 0x0712, 0x06AC, 0x064C, 0x05F2, 0x059D, 0x054C, 0x050C,
     0x04B8},
    {0x0474, 0x0434, 0x03F8, 0x03BF, 0x0382, 0x0356, 0x0326, 0x02F9, 0x02CE, 0x02A6, 0x0280,
     0x025C},
    {0x023A, 0x021A, 0x01FC, 0x01DF, 0x01C4, 0x01AB, 0x0193, 0x017C, 0x0167, 0x0153, 0x0140,
     0x012E},
}};

// A note byte (1..255) addresses 16 octaves x 16 slots in the players' tables.
inline constexpr size_t kPlayerTableSize = 256;
inline constexpr size_t kPreviewTableSize = 193;
using PlayerNoteTable = std::array<uint16_t, kPlayerTableSize>;
using PreviewNoteTable = std::array<uint16_t, kPreviewTableSize>;

namespace detail {

constexpr PlayerNoteTable MakeFmPlayerTable() {
    PlayerNoteTable table{};
    for (size_t block = 0; block < 8; ++block)
        for (size_t s = 0; s < 12; ++s)
            table[block * 16 + s] = static_cast<uint16_t>(block << 10 | kFmFNumbers[s]);
    return table;
}

constexpr PlayerNoteTable MakeSpeakerPlayerTable() {
    PlayerNoteTable table{};
    for (size_t octave = 0; octave < 8; ++octave)
        for (size_t s = 0; s < 12; ++s)
            table[octave * 16 + s] = kSpeakerDivisors[octave][s];
    return table;
}

constexpr PreviewNoteTable MakePreviewTable(const PlayerNoteTable& players) {
    PreviewNoteTable table{};
    for (size_t n = 1; n <= 128; ++n)
        table[n] = players[n - 1];
    return table;
}

}  // namespace detail

// Players' tables: entry n - 1 for note byte n.
inline constexpr PlayerNoteTable FmPlayerNoteTable = detail::MakeFmPlayerTable();
inline constexpr PlayerNoteTable SpeakerPlayerNoteTable = detail::MakeSpeakerPlayerTable();

// Preview tables: entry n for note byte n. The speaker's two lowest notes hold FFFFh there
// instead of FEFFh.
inline constexpr PreviewNoteTable FmPreviewTable = detail::MakePreviewTable(FmPlayerNoteTable);
inline constexpr PreviewNoteTable SpeakerPreviewTable = [] {
    PreviewNoteTable table = detail::MakePreviewTable(SpeakerPlayerNoteTable);
    table[1] = table[2] = 0xFFFF;
    return table;
}();

}  // namespace voxar::player

#pragma once
// The demo song as the tracker holds it: the song variables, the instrument records and the
// patterns, and the bytes of its files, laid out exactly as the program's SAVE VXR and SAVE SPL
// write them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace voxar::demosong {

inline constexpr int kRows = 64;
inline constexpr int kRecordSize = 64;  // 20-byte name, 44 bytes of sound parameters

// One cell: the note byte (octave in the high 4 bits, semitone 1..12 in the low 4), the
// instrument number (0 none), the effect command (0..F) and its parameter XY.
struct Cell {
    uint8_t note = 0, instrument = 0, effect = 0, param = 0;
    bool has_effect() const { return effect != 0 || param != 0; }
};

// One operator's registers: 20h (tremolo, vibrato, sustain, key scaling, multiplier), 40h (key
// scale level, attenuation in 0.75 dB steps), 60h (attack, decay), 80h (sustain level, release),
// E0h (waveform; the player keeps waveform select off, so every operator sounds a sine).
struct Operator {
    uint8_t r20 = 0, r40 = 0, r60 = 0, r80 = 0, rE0 = 0;
};

// An FM instrument: its name (upper case, at most 20 characters), its two operators and the
// channel's C0h (feedback in bits 1-3, connection in bit 0: 0 = the modulator drives the carrier).
struct Instrument {
    std::string name;
    std::string file;  // the 8.3 sample file name it ships as
    Operator modulator, carrier;
    uint8_t feedback_connection = 0;
};

using Row = std::vector<Cell>;  // one cell per track
struct Pattern {
    explicit Pattern(int tracks) : rows(kRows, Row(static_cast<size_t>(tracks))) {}
    Cell& at(int row, int track) {
        return rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(track));
    }
    const Cell& at(int row, int track) const {
        return rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(track));
    }
    std::vector<Row> rows;
};

struct Song {
    std::string name;                     // at most 20 characters
    int tracks = 1;                       // 1..32; the FM player drives the first 9
    std::vector<uint8_t> order;           // pattern number of each position
    int restart = 0;                      // position played after the last
    uint16_t timer_divisor = 0x428F;      // 1 193 182 Hz / divisor: 70 ticks a second
    std::vector<Instrument> instruments;  // instruments 1..n
    std::vector<Pattern> patterns;
};

// The 64-byte instrument record: name, then the sound parameters (kind 2, the modulator's
// 20h 40h 60h 80h, C0h, the modulator's E0h, the carrier's 20h 40h 60h 80h, the carrier's
// counterpart of C0h, the carrier's E0h, zeros).
std::array<uint8_t, kRecordSize> InstrumentRecord(const Instrument& instrument);

// The song file: the 50-byte text header (with the length of everything after it), the song
// name, the 256-entry order list, instrument records 1..n, the patterns, "[ZEPHYRINE]".
std::string SongFileBytes(const Song& song);

// The sample file of one instrument: "VSPL", 45 blanks, 1Ah, the record, "[ZEPHYRINE]".
std::string SampleFileBytes(const Instrument& instrument);

}  // namespace voxar::demosong

#pragma once
// The song in extended memory: the song area (name, order list, 256 instrument records) at
// SongAddress, then the pattern area of PatternCount patterns, each 64 rows of TrackCount
// four-byte cells, rows interleaved across tracks. Everything goes through the flat operations.
#include <array>
#include <cstdint>

#include "machine/flat_memory.h"
#include "state/app_state.h"

namespace voxar::song {

using machine::FlatAddress;

inline constexpr uint32_t kSongNameOffset = 0;
inline constexpr uint32_t kSongNameLength = 20;
inline constexpr uint32_t kOrderListOffset = 20;
inline constexpr uint32_t kInstrumentRecordsOffset = 276;
inline constexpr uint32_t kInstrumentRecordSize = 64;
inline constexpr uint32_t kSoundParametersOffset = 20;  // inside a record, after the name
inline constexpr uint32_t kSongAreaSize = 16660;        // 276 + 256 x 64

// Cell bytes.
inline constexpr uint32_t kCellNote = 0, kCellInstrument = 1, kCellCommand = 2, kCellParameter = 3;

// The names of the semitones 1..12 as the pattern display shows them; 0 is the empty slot.
inline constexpr std::array<const char*, 13> NoteNames = {"--", "C-", "C#", "D-", "D#", "E-", "F-",
                                                          "F#", "G-", "G#", "A-", "A#", "B-"};

inline constexpr uint32_t kMaxTracks = 32;
inline constexpr uint32_t kMaxPatterns = 256;
inline constexpr uint32_t kRows = 64;
inline constexpr uint32_t kCellSize = 4;

// One cell as its four bytes.
struct Cell {
    uint8_t note = 0, instrument = 0, command = 0, parameter = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The patterns of `tracks` tracks that fit the block after the song area, at most 256, in 32-bit
// arithmetic (a large block with few tracks gives 256).
int16_t PatternsThatFit(const state::AppState& state, uint32_t tracks);

// The first address past the extended-memory block.
FlatAddress BlockEnd(const state::AppState& state);

// Whether pattern p of the current track count lies wholly inside the block and below
// MaxPatterns: order entries can name patterns past that, which must read as empty.
bool PatternInBlock(const state::AppState& state, uint32_t pattern);

// The cell accessors every reader and writer of patterns goes through: a pattern outside the
// block reads as empty cells, and writes to it are dropped.
Cell ReadCell(pc::Machine& pc, const state::AppState& state, uint32_t pattern, uint32_t row,
              uint32_t track);
void WriteCell(pc::Machine& pc, const state::AppState& state, uint32_t pattern, uint32_t row,
               uint32_t track, const Cell& cell);

// CellAddress(p, r, t) = PatternAreaAddress + p x T x 256 + r x T x 4 + t x 4, in 32 bits.
FlatAddress CellAddress(const state::AppState& state, uint32_t pattern, uint32_t row,
                        uint32_t track);
FlatAddress OrderEntryAddress(const state::AppState& state, uint32_t position);
// Instrument i counts from 1.
FlatAddress InstrumentRecordAddress(const state::AppState& state, uint32_t instrument);

// Zeros over the song area and over the whole pattern area the largest song can use (256
// patterns of 32 tracks, or as much of it as the block holds), and the song variables to their
// empty-song values (the device and the voice count are the caller's).
void ClearSong(pc::Machine& pc, state::AppState& state);

// Drops every instrument number that repeats the instrument already in force on its track:
// per track of every pattern below PatternCount, over the rows that carry a note.
void OptimizeInstruments(pc::Machine& pc, const state::AppState& state);

}  // namespace voxar::song

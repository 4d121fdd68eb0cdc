/*
 * Turns pattern, row, track, order and instrument numbers into addresses in the extended-memory
 * block, and reads, writes, clears and thins out the song there. The address functions check
 * nothing; the cell accessors test pattern, row and track before they use them. The layout depends
 * on the current TrackCount, so changing it gives the same bytes other cell positions.
 */
#include "song/song_model.h"

#include <algorithm>

namespace voxar::song {

FlatAddress CellAddress(const state::AppState& state, uint32_t pattern, uint32_t row,
                        uint32_t track) {
    uint32_t tracks = static_cast<uint16_t>(state.TrackCount);
    // A row takes 4 bytes per track and a pattern 64 rows, hence 256 per track. With 4 tracks,
    // pattern 1, row 2, track 3 lies at 1024 + 32 + 12 = 1068 from the start of the area.
    return state.Memory.PatternAreaAddress + pattern * tracks * 256 + row * tracks * 4 + track * 4;
}

FlatAddress OrderEntryAddress(const state::AppState& state, uint32_t position) {
    return state.Memory.SongAddress + kOrderListOffset + position;
}

FlatAddress InstrumentRecordAddress(const state::AppState& state, uint32_t instrument) {
    // Instrument 0 has no record: it would give offset 276 - 64 = 212, inside the order list.
    return state.Memory.SongAddress + kInstrumentRecordsOffset +
           kInstrumentRecordSize * (instrument - 1);
}

int16_t PatternsThatFit(const state::AppState& state, uint32_t tracks) {
    const uint32_t bytes = static_cast<uint32_t>(state.Memory.ExtendedBlockSize) * 1024u;
    if (tracks == 0 || bytes <= kSongAreaSize) return 0;
    // A 1024 KB block leaves 1031916 bytes after the song area: 125 patterns of 32 tracks at 8192
    // bytes each, or 1007 of 4 tracks, cut to 256. The limit is applied before the narrowing to 16
    // bits.
    const uint32_t patterns = (bytes - kSongAreaSize) / (tracks * kRows * kCellSize);
    return static_cast<int16_t>(std::min(patterns, kMaxPatterns));
}

FlatAddress BlockEnd(const state::AppState& state) {
    return state.Memory.SongAddress + static_cast<uint32_t>(state.Memory.ExtendedBlockSize) * 1024u;
}

bool PatternInBlock(const state::AppState& state, uint32_t pattern) {
    const uint32_t tracks = static_cast<uint16_t>(state.TrackCount);
    if (pattern >= static_cast<uint16_t>(state.MaxPatterns)) return false;
    // The end is that of the pattern after this one's start, exclusive, so a pattern that finishes
    // exactly at the block's end still counts as inside. The product is taken in 64 bits so that
    // it cannot wrap.
    const uint64_t end = state.Memory.PatternAreaAddress +
                         (static_cast<uint64_t>(pattern) + 1) * tracks * kRows * kCellSize;
    return end <= BlockEnd(state);
}

Cell ReadCell(pc::Machine& pc, const state::AppState& state, uint32_t pattern, uint32_t row,
              uint32_t track) {
    // Order entries may name patterns that do not exist; these give an all-zero cell, and no
    // memory is touched.
    if (!PatternInBlock(state, pattern) || row >= kRows ||
        track >= static_cast<uint16_t>(state.TrackCount))
        return {};
    const FlatAddress at = CellAddress(state, pattern, row, track);
    return {static_cast<uint8_t>(machine::FlatReadByte(pc, at + kCellNote)),
            static_cast<uint8_t>(machine::FlatReadByte(pc, at + kCellInstrument)),
            static_cast<uint8_t>(machine::FlatReadByte(pc, at + kCellCommand)),
            static_cast<uint8_t>(machine::FlatReadByte(pc, at + kCellParameter))};
}

void WriteCell(pc::Machine& pc, const state::AppState& state, uint32_t pattern, uint32_t row,
               uint32_t track, const Cell& cell) {
    if (!PatternInBlock(state, pattern) || row >= kRows ||
        track >= static_cast<uint16_t>(state.TrackCount))
        return;
    const FlatAddress at = CellAddress(state, pattern, row, track);
    machine::FlatWriteByte(pc, at + kCellNote, cell.note);
    machine::FlatWriteByte(pc, at + kCellInstrument, cell.instrument);
    machine::FlatWriteByte(pc, at + kCellCommand, cell.command);
    machine::FlatWriteByte(pc, at + kCellParameter, cell.parameter);
}

void ClearSong(pc::Machine& pc, state::AppState& state) {
    // Every pattern a song of any track count can reach is zeroed, so that a new song never
    // shows, plays or saves what an earlier one left beyond its own patterns.
    const uint32_t largest = kMaxPatterns * kMaxTracks * kRows * kCellSize;
    const FlatAddress end = BlockEnd(state);
    const FlatAddress patterns = state.Memory.PatternAreaAddress;
    // The largest song needs 256 x 32 x 64 x 4 = 2097152 bytes; a smaller block limits the fill to
    // what follows the pattern area's start, and the comparison keeps the unsigned difference from
    // wrapping to a huge count.
    const uint32_t room = end > patterns ? end - patterns : 0;
    machine::FlatFillDwords(pc, patterns, 0, std::min(largest, room) / 4);
    machine::FlatFillDwords(pc, state.Memory.SongAddress, 0, kSongAreaSize / 4);
    // The song variables go back to their start values, which the state record alone holds.
    const state::AppState start;
    state.CurrentPosition = start.CurrentPosition;
    state.SongLength = start.SongLength;
    state.CurrentPattern = start.CurrentPattern;
    state.PatternCount = start.PatternCount;
    state.RestartPosition = start.RestartPosition;
    state.TrackClipboard = start.TrackClipboard;
    state.TimerDivisor = start.TimerDivisor;
}

void OptimizeInstruments(pc::Machine& pc, const state::AppState& state) {
    for (uint32_t p = 0; p < static_cast<uint16_t>(state.PatternCount); ++p) {
        for (uint32_t t = 0; t < static_cast<uint16_t>(state.TrackCount); ++t) {
            // Starting afresh for each track of each pattern keeps the first number there, so a
            // pattern does not depend on which one was played before it. Notes with instruments 3,
            // 3, 0, 5, 3 become 3, 0, 0, 5, 3.
            uint16_t last = 0;
            for (uint32_t r = 0; r < 64; ++r) {
                FlatAddress cell = CellAddress(state, p, r, t);
                if (machine::FlatReadByte(pc, cell + kCellNote) == 0) continue;
                uint16_t instrument = machine::FlatReadByte(pc, cell + kCellInstrument);
                // A note without a number leaves the remembered instrument in force, so a later
                // repeat of it is still dropped.
                if (instrument == 0) continue;
                if (instrument == last) {
                    machine::FlatWriteByte(pc, cell + kCellInstrument, 0);
                } else {
                    last = instrument;
                }
            }
        }
    }
}

}  // namespace voxar::song

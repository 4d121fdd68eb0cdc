#include "song/song_model.h"

namespace voxar::song {

FlatAddress CellAddress(const state::AppState& state, uint32_t pattern, uint32_t row,
                        uint32_t track) {
    uint32_t tracks = static_cast<uint16_t>(state.TrackCount);
    return state.Memory.PatternAreaAddress + pattern * tracks * 256 + row * tracks * 4 + track * 4;
}

FlatAddress OrderEntryAddress(const state::AppState& state, uint32_t position) {
    return state.Memory.SongAddress + kOrderListOffset + position;
}

FlatAddress InstrumentRecordAddress(const state::AppState& state, uint32_t instrument) {
    return state.Memory.SongAddress + kInstrumentRecordsOffset +
           kInstrumentRecordSize * (instrument - 1);
}

void ClearSong(pc::Machine& pc, state::AppState& state) {
    // The second fill covers the whole song area and the start of the pattern area again;
    // pattern data beyond the first 64 KB is left as it is.
    machine::FlatFillDwords(pc, state.Memory.PatternAreaAddress, 0, 16384);
    machine::FlatFillDwords(pc, state.Memory.SongAddress, 0, 16384);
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
            uint16_t last = 0;
            for (uint32_t r = 0; r < 64; ++r) {
                FlatAddress cell = CellAddress(state, p, r, t);
                if (machine::FlatReadByte(pc, cell + kCellNote) == 0) continue;
                uint16_t instrument = machine::FlatReadByte(pc, cell + kCellInstrument);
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

// The song layout in extended memory, clearing it, and dropping repeated instrument numbers.
#include <gtest/gtest.h>

#include <vector>

#include "machine/flat_memory.h"
#include "pc/pc.h"
#include "song/song_model.h"

namespace voxar::song {
namespace {

// A machine in flat mode with the song block at the start of extended memory.
struct SongFixture : ::testing::Test {
    SongFixture() {
        pc.cpu().load_flat_segment_limits();
        state.Memory.SongAddress = pc::Memory::kExtendedBase;
        state.Memory.PatternAreaAddress = pc::Memory::kExtendedBase + kSongAreaSize;
        state.TrackCount = 3;
        state.PatternCount = 2;
        state.MaxPatterns = 256;
        state.Memory.ExtendedBlockSize = 3072;
    }
    void put_cell(uint32_t p, uint32_t r, uint32_t t, uint8_t note, uint8_t instrument) {
        FlatAddress cell = CellAddress(state, p, r, t);
        machine::FlatWriteByte(pc, cell + kCellNote, note);
        machine::FlatWriteByte(pc, cell + kCellInstrument, instrument);
    }
    uint16_t instrument_at(uint32_t p, uint32_t r, uint32_t t) {
        return machine::FlatReadByte(pc, CellAddress(state, p, r, t) + kCellInstrument);
    }
    pc::Pc pc;
    state::AppState state;
};

TEST_F(SongFixture, AddressesFollowTheLayout) {
    EXPECT_EQ(CellAddress(state, 2, 5, 1), state.Memory.PatternAreaAddress + 1600);
    EXPECT_EQ(InstrumentRecordAddress(state, 256) + kInstrumentRecordSize,
              state.Memory.PatternAreaAddress);
    EXPECT_EQ(InstrumentRecordAddress(state, 2), state.Memory.SongAddress + 340);
    EXPECT_EQ(OrderEntryAddress(state, 255), state.Memory.SongAddress + 275);
    state.TrackCount = 32;  // 32 tracks x 256 patterns still fits 32-bit arithmetic
    EXPECT_EQ(CellAddress(state, 255, 63, 31),
              state.Memory.PatternAreaAddress + 255u * 32 * 256 + 63u * 32 * 4 + 31u * 4);
}

TEST_F(SongFixture, OptimizeDropsRepeatsPerTrackOnRowsWithNotes) {
    // Track 1 of pattern 1: notes with instruments 3, 3, 0, 3, 5, 5, 3, with a note-less row
    // carrying an instrument number in between.
    const uint8_t instruments[] = {3, 3, 0, 3, 5, 5, 3};
    for (uint32_t r = 0; r < 7; ++r)
        put_cell(1, r * 2, 1, 0x41, instruments[r]);
    put_cell(1, 1, 1, 0x00, 3);
    put_cell(1, 0, 0, 0x41, 3);  // another track keeps its own instrument in force
    put_cell(0, 0, 1, 0x41, 3);  // and so does another pattern
    put_cell(1, 63, 2, 0x41, 7);
    OptimizeInstruments(pc, state);
    const uint8_t expected[] = {3, 0, 0, 0, 5, 0, 3};
    for (uint32_t r = 0; r < 7; ++r)
        EXPECT_EQ(instrument_at(1, r * 2, 1), expected[r]) << r;
    EXPECT_EQ(instrument_at(1, 1, 1), 3);
    EXPECT_EQ(instrument_at(1, 0, 0), 3);
    EXPECT_EQ(instrument_at(0, 0, 1), 3);
    EXPECT_EQ(instrument_at(1, 63, 2), 7);
}

TEST_F(SongFixture, OptimizeLeavesPatternsFromPatternCountUp) {
    put_cell(2, 0, 0, 0x41, 4);
    put_cell(2, 1, 0, 0x41, 4);
    OptimizeInstruments(pc, state);
    EXPECT_EQ(instrument_at(2, 1, 0), 4);
}

// The whole pattern area the largest song can use (256 patterns of 32 tracks, 2 MB) is zeroed,
// or as much of it as the block holds; nothing past either end is touched.
TEST_F(SongFixture, ClearSongZeroesTheSongAreaAndEveryPatternTheBlockHolds) {
    constexpr uint32_t kLargestSong = 256 * 32 * 256;
    struct Case {
        uint16_t block_kb;
        uint32_t zeroed;  // bytes of the pattern area
    };
    const Case cases[] = {{3072, kLargestSong}, {1024, 1024 * 1024 - kSongAreaSize}};
    for (const Case& c : cases) {
        state.Memory.ExtendedBlockSize = c.block_kb;
        const FlatAddress patterns = state.Memory.PatternAreaAddress;
        machine::FlatFillDwords(pc, state.Memory.SongAddress, 0xFFFFFFFF,
                                (kSongAreaSize + kLargestSong + 64) / 4);
        state.CurrentPosition = 5, state.SongLength = 9, state.CurrentPattern = 3;
        state.PatternCount = 4, state.RestartPosition = 2, state.TrackClipboard = 0x0102;
        state.TimerDivisor = 1000, state.FmVoices = 7, state.InstrumentCount = 3;
        ClearSong(pc, state);
        EXPECT_EQ(machine::FlatReadDword(pc, state.Memory.SongAddress), 0u) << c.block_kb;
        EXPECT_EQ(machine::FlatReadDword(pc, patterns + 65536), 0u) << c.block_kb;
        EXPECT_EQ(machine::FlatReadDword(pc, patterns + c.zeroed - 4), 0u) << c.block_kb;
        EXPECT_EQ(machine::FlatReadDword(pc, patterns + c.zeroed), 0xFFFFFFFFu) << c.block_kb;
        EXPECT_EQ(state.CurrentPosition, 0);
        EXPECT_EQ(state.SongLength, 1);
        EXPECT_EQ(state.CurrentPattern, 0);
        EXPECT_EQ(state.PatternCount, 1);
        EXPECT_EQ(state.RestartPosition, 0);
        EXPECT_EQ(state.TrackClipboard, 0);
        EXPECT_EQ(state.TimerDivisor, 0x428F);
        EXPECT_EQ(state.FmVoices, 7);  // the caller's
        EXPECT_EQ(state.InstrumentCount, 3);
    }
}

// Patterns past MaxPatterns or past the block read as empty cells and take no writes.
TEST_F(SongFixture, CellsOutsideTheBlockReadEmptyAndTakeNoWrites) {
    state.Memory.ExtendedBlockSize = 64;  // 65536 - 16660 bytes: 63 patterns of 3 tracks
    state.MaxPatterns = PatternsThatFit(state, 3);
    EXPECT_EQ(state.MaxPatterns, 63);
    const Cell cell{0x41, 2, 0x0C, 0x20};
    WriteCell(pc, state, 62, 63, 2, cell);
    EXPECT_EQ(ReadCell(pc, state, 62, 63, 2), cell);
    const FlatAddress past = CellAddress(state, 63, 0, 0);
    machine::FlatWriteDword(pc, past, 0x11223344);
    EXPECT_EQ(ReadCell(pc, state, 63, 0, 0), Cell{});
    WriteCell(pc, state, 63, 0, 0, cell);
    WriteCell(pc, state, 255, 63, 2, cell);
    EXPECT_EQ(machine::FlatReadDword(pc, past), 0x11223344u);
    EXPECT_EQ(ReadCell(pc, state, 0, 64, 0), Cell{});  // rows and tracks past theirs too
    EXPECT_EQ(ReadCell(pc, state, 0, 0, 3), Cell{});
    state.MaxPatterns = 200;  // a value the block cannot hold is still no way out of it
    EXPECT_FALSE(PatternInBlock(state, 63));
    EXPECT_TRUE(PatternInBlock(state, 62));
}

}  // namespace
}  // namespace voxar::song

// What the main screen does to the song in extended memory, seen in the memory itself: the names
// as stored, the order list at its end, the pattern that NUM PATT drops and OPTIMIZE.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

const std::string kAdl = ClickDevice(2);
const std::string kClickName = Click(150, 104);
constexpr uint32_t kOrderList = 20;
constexpr uint32_t kFirstInstrumentName = 276;

std::vector<uint8_t> Bytes(pc::Pc& pc, uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i)
        bytes.push_back(pc.memory().read8(address + i));
    return bytes;
}

void Fill(pc::Pc& pc, uint32_t address, uint32_t count, uint8_t value) {
    for (uint32_t i = 0; i < count; ++i)
        pc.memory().write8(address + i, value);
}

std::vector<uint8_t> Padded(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(20, 0);
    return bytes;
}

TEST(SongMemory, ANameIsStoredInUpperCaseAndPaddedWithZerosToTwentyBytes) {
    pc::Pc pc(VoxarConfig());
    std::vector<uint8_t> first, second;
    RunInProcess(pc, {{"wait idle\n" + kAdl + kClickName + "type abcdefgh\nkey enter\nwait idle\n",
                       [&](pc::Pc& m) { first = Bytes(m, SongAddress(m), 20); }},
                      {kClickName + "key backspace\nkey backspace\nkey backspace\nkey "
                                    "backspace\nkey backspace\ntype d\nkey enter\nwait idle\n",
                       [&](pc::Pc& m) { second = Bytes(m, SongAddress(m), 20); }}});
    EXPECT_EQ(first, Padded("ABCDEFGH"));
    EXPECT_EQ(second, Padded("ABCD"));
}

// Instrument i's name is the first 20 bytes of its 64-byte record at 276 + 64 (i - 1).
TEST(SongMemory, AnInstrumentNameIsStoredInItsOwnRecord) {
    pc::Pc pc(VoxarConfig());
    std::vector<uint8_t> song_name, first, second, third;
    RunInProcess(pc, {{"wait idle\n" + kAdl + ClickArrow(kInstrumentCount, kUp, 3) +
                           ClickArrow(kInstrument, kUp, 2) + kClickName +
                           "type lead\nkey enter\nwait idle\n",
                       [&](pc::Pc& m) {
                           uint32_t song = SongAddress(m);
                           song_name = Bytes(m, song, 20);
                           first = Bytes(m, song + 276, 20);
                           second = Bytes(m, song + 340, 20);
                           third = Bytes(m, song + 404, 20);
                       }}});
    EXPECT_EQ(song_name, Padded(""));
    EXPECT_EQ(first, Padded(""));
    EXPECT_EQ(second, Padded("LEAD"));
    EXPECT_EQ(third, Padded(""));
}

// Zero bytes inside a name are skipped, not taken as its end, when it is shown and edited.
TEST(SongMemory, ANameWithZeroBytesInsideShowsAndEditsTheCharactersAroundThemJoined) {
    pc::Pc pc(VoxarConfig());
    const std::vector<uint8_t> stored = {'A', 'B', 0, 'C', 0, 0, 'D', 0, 0, 0,
                                         0,   0,   0, 0,   0, 0, 0,   0, 0, 'E'};
    Screen shown;
    std::vector<uint8_t> edited;
    RunInProcess(pc, {{"wait idle\n" + kAdl,
                       [&](pc::Pc& m) {
                           for (uint32_t i = 0; i < stored.size(); ++i)
                               m.memory().write8(SongAddress(m) + i, stored[i]);
                       }},
                      {ClickArrow(kInstrumentCount, kUp) + ClickArrow(kInstrument, kUp) +
                           ClickArrow(kInstrument, kDown) + Settle(),
                       [&](pc::Pc& m) { shown = ScreenOf(m); }},
                      {kClickName + "type f\nkey enter\nwait idle\n",
                       [&](pc::Pc& m) { edited = Bytes(m, SongAddress(m), 20); }}});
    EXPECT_EQ(NameLine(shown), "ABCDE");
    EXPECT_EQ(edited, Padded("ABCDEF"));
}

TEST(SongMemory, LengthUpAt256LeavesTheOrderListAndTheFirstInstrumentAlone) {
    pc::Pc pc(VoxarConfig());
    uint32_t song = 0;
    std::vector<uint8_t> at_end, regrown;
    RunInProcess(
        pc,
        {{"wait idle\n" + kAdl + HoldArrow(kLength, kUp, 21 + 6 * 255 + 30),
          [&](pc::Pc& m) {
              song = SongAddress(m);
              Fill(m, song + kOrderList, 256, 7);
              Fill(m, song + kFirstInstrumentName, 20, 'X');
          }},
         {ClickArrow(kLength, kUp), [&](pc::Pc& m) { at_end = Bytes(m, song + kOrderList, 276); }},
         // Growing again from 255 gives the new last position pattern 0.
         {ClickArrow(kLength, kDown) + ClickArrow(kLength, kUp) + Settle(), [&](pc::Pc& m) {
              regrown = Bytes(m, song + kOrderList, 256);
              EXPECT_EQ(Panel(ScreenOf(m))[kLength], "256");
          }}});
    std::vector<uint8_t> expected(256, 7);
    expected.resize(276, 'X');
    EXPECT_EQ(at_end, expected);
    expected.resize(256);
    expected[255] = 0;
    EXPECT_EQ(regrown, expected);
}

// Discarding clears 64 KB from the song area and 64 KB from the pattern area; pattern data past
// that stays (patterns from the pattern count up are kept zero by NUM PATT anyway).
// Discarding zeroes every pattern the largest song can use (256 patterns of 32 tracks), so a new
// song with more patterns never finds an old one's.
TEST(SongMemory, DiscardingTheSongClearsTheSongAreaAndEveryPatternASongCanUse) {
    pc::Pc pc(VoxarConfig());
    constexpr uint32_t kLargestSong = 256 * 32 * 256;
    uint32_t song = 0, patterns = 0;
    std::vector<uint8_t> cleared_song, cleared_patterns, beyond;
    RunInProcess(pc, {{"wait idle\n" + kAdl,
                       [&](pc::Pc& m) {
                           song = SongAddress(m);
                           patterns = song + kSongAreaSize;
                           Fill(m, song, kSongAreaSize, 0x5A);
                           Fill(m, patterns, kLargestSong + 16, 0xA5);
                       }},
                      {kAdl, [&](pc::Pc& m) {
                           cleared_song = Bytes(m, song, kSongAreaSize);
                           cleared_patterns = Bytes(m, patterns, kLargestSong);
                           beyond = Bytes(m, patterns + kLargestSong, 16);
                       }}});
    EXPECT_EQ(cleared_song, std::vector<uint8_t>(kSongAreaSize, 0));
    EXPECT_EQ(cleared_patterns, std::vector<uint8_t>(kLargestSong, 0));
    EXPECT_EQ(beyond, std::vector<uint8_t>(16, 0xA5));
}

// Five patterns of two tracks (512 bytes each); positions 0..4 play 4, 1, 4, 3, 0.
TEST(SongMemory, NumPattDownZeroesTheDroppedPatternAndMovesItsOrderEntriesDown) {
    pc::Pc pc(VoxarConfig());
    constexpr uint32_t kPatternBytes = 2 * 256;
    const std::string build =
        "wait idle\n" + ClickArrow(kVoices, kUp) + kAdl + ClickArrow(kPatternCount, kUp, 4) +
        ClickArrow(kLength, kUp, 4) + ClickArrow(kPattern, kUp, 4) + ClickArrow(kPosition, kUp) +
        ClickArrow(kPattern, kUp, 1) + ClickArrow(kPosition, kUp) + ClickArrow(kPattern, kUp, 4) +
        ClickArrow(kPosition, kUp) + ClickArrow(kPattern, kUp, 3) + ClickArrow(kPosition, kDown);
    uint32_t song = 0, patterns = 0;
    std::vector<uint8_t> order, dropped, kept, beyond;
    Screen screen;
    RunInProcess(pc, {{build,
                       [&](pc::Pc& m) {
                           song = SongAddress(m);
                           patterns = song + kSongAreaSize;
                           // Entries past the song's length are not the main screen's to touch.
                           Fill(m, song + kOrderList + 5, 3, 4);
                           Fill(m, patterns + 3 * kPatternBytes, 3 * kPatternBytes, 0xAB);
                       }},
                      {ClickArrow(kPatternCount, kDown) + Settle(), [&](pc::Pc& m) {
                           order = Bytes(m, song + kOrderList, 8);
                           kept = Bytes(m, patterns + 3 * kPatternBytes, kPatternBytes);
                           dropped = Bytes(m, patterns + 4 * kPatternBytes, kPatternBytes);
                           beyond = Bytes(m, patterns + 5 * kPatternBytes, kPatternBytes);
                           screen = ScreenOf(m);
                       }}});
    EXPECT_EQ(order, (std::vector<uint8_t>{3, 1, 3, 3, 0, 4, 4, 4}));
    EXPECT_EQ(dropped, std::vector<uint8_t>(kPatternBytes, 0));
    EXPECT_EQ(kept, std::vector<uint8_t>(kPatternBytes, 0xAB));
    EXPECT_EQ(beyond, std::vector<uint8_t>(kPatternBytes, 0xAB));
    // At position 2, which played pattern 4.
    EXPECT_EQ(Panel(screen), (PanelValues{"002", "005", "003", "004", "000", "000", "000", "002"}));
}

// A cell: note byte, instrument, effect command, effect parameter.
struct Cell {
    uint8_t note, instrument, command, parameter;
    bool operator==(const Cell&) const = default;
};

struct TrackRun {
    uint32_t pattern, track;
    std::vector<Cell> before, after;
};

// Three patterns of two tracks. Within one track of one pattern an instrument number that repeats
// the one in force is dropped; cells without a note are neither looked at nor changed.
const std::vector<TrackRun> kOptimizeRuns = {
    {0,
     1,
     {{0x31, 3, 1, 0x20},
      {0x32, 3, 0, 0},
      {0x33, 0, 0, 0},
      {0x34, 3, 5, 0x40},
      {0x35, 5, 0, 0},
      {0x36, 5, 0, 0},
      {0x37, 3, 0, 0},
      {0, 3, 0, 0},
      {0, 3, 2, 1}},
     {{0x31, 3, 1, 0x20},
      {0x32, 0, 0, 0},
      {0x33, 0, 0, 0},
      {0x34, 0, 5, 0x40},
      {0x35, 5, 0, 0},
      {0x36, 0, 0, 0},
      {0x37, 3, 0, 0},
      {0, 3, 0, 0},
      {0, 3, 2, 1}}},
    // The instrument in force starts again with every track and every pattern.
    {0, 0, {{0x41, 3, 0, 0}, {0x42, 3, 0, 0}}, {{0x41, 3, 0, 0}, {0x42, 0, 0, 0}}},
    {2,
     1,
     {{0x41, 3, 0, 0}, {0, 5, 0, 0}, {0x42, 3, 0, 0}},
     {{0x41, 3, 0, 0}, {0, 5, 0, 0}, {0x42, 0, 0, 0}}},
    // Pattern 3 is not part of the song.
    {3, 0, {{0x41, 3, 0, 0}, {0x42, 3, 0, 0}}, {{0x41, 3, 0, 0}, {0x42, 3, 0, 0}}},
};

uint32_t CellAt(uint32_t patterns, uint32_t pattern, uint32_t row, uint32_t track) {
    constexpr uint32_t kTracks = 2;
    return patterns + pattern * kTracks * 256 + row * kTracks * 4 + track * 4;
}

void WriteCells(pc::Pc& pc, uint32_t patterns, const TrackRun& run) {
    for (uint32_t row = 0; row < run.before.size(); ++row) {
        const Cell& c = run.before[row];
        uint32_t at = CellAt(patterns, run.pattern, row, run.track);
        for (uint8_t byte : {c.note, c.instrument, c.command, c.parameter})
            pc.memory().write8(at++, byte);
    }
}

std::vector<Cell> ReadCells(pc::Pc& pc, uint32_t patterns, const TrackRun& run) {
    std::vector<Cell> cells;
    for (uint32_t row = 0; row < run.before.size(); ++row) {
        uint32_t at = CellAt(patterns, run.pattern, row, run.track);
        auto b = Bytes(pc, at, 4);
        cells.push_back({b[0], b[1], b[2], b[3]});
    }
    return cells;
}

TEST(SongMemory, OptimizeDropsRepeatedInstrumentNumbersTrackByTrack) {
    pc::Pc pc(VoxarConfig());
    uint32_t patterns = 0;
    std::vector<std::vector<Cell>> results;
    RunInProcess(
        pc, {{"wait idle\n" + ClickArrow(kVoices, kUp) + kAdl + ClickArrow(kPatternCount, kUp, 2),
              [&](pc::Pc& m) {
                  patterns = SongAddress(m) + kSongAreaSize;
                  for (const TrackRun& run : kOptimizeRuns)
                      WriteCells(m, patterns, run);
              }},
             {ClickMenu(2, 4), [&](pc::Pc& m) {
                  for (const TrackRun& run : kOptimizeRuns)
                      results.push_back(ReadCells(m, patterns, run));
              }}});
    ASSERT_EQ(results.size(), kOptimizeRuns.size());
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i] == kOptimizeRuns[i].after) << "run " << i;
}

TEST(SongMemory, OptimizeWithoutASongChangesNothing) {
    pc::Pc pc(VoxarConfig());
    uint32_t patterns = 0;
    std::vector<Cell> cells;
    const TrackRun& run = kOptimizeRuns[0];
    // A song of two tracks, opened and discarded: the track count stays behind.
    RunInProcess(pc, {{"wait idle\n" + ClickArrow(kVoices, kUp) + kAdl + kAdl,
                       [&](pc::Pc& m) {
                           patterns = SongAddress(m) + kSongAreaSize;
                           WriteCells(m, patterns, run);
                       }},
                      {ClickMenu(2, 4), [&](pc::Pc& m) { cells = ReadCells(m, patterns, run); }}});
    EXPECT_TRUE(cells == run.before);
}

}  // namespace
}  // namespace voxar::shell::testing

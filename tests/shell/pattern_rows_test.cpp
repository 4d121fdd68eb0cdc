// The pattern editor's track operations (Ins, Del, F7 and F8) on the song, and its window: the
// cursor's pixels, and the window scrolled by moving pixel blocks against the window drawn anew.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_run.h"

namespace voxar::shell::testing {
namespace {

constexpr int kTracks = 3;

// Every cell of patterns 0 and 1 different: note, instrument and parameter from its place.
CellBytes Numbered(int pattern, int row, int track) {
    return {static_cast<uint8_t>(0x11 + row % 12), static_cast<uint8_t>(1 + track + 4 * pattern),
            static_cast<uint8_t>(pattern), static_cast<uint8_t>(row)};
}

void FillPatterns(pc::Pc& m) {
    SongView song(m);
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < 64; ++r)
            for (int t = 0; t < kTracks; ++t)
                song.put(kTracks, p, r, t, Numbered(p, r, t));
}

using Track = std::vector<CellBytes>;
Track TrackOf(const SongView& song, int pattern, int track) {
    Track cells;
    for (int r = 0; r < 64; ++r)
        cells.push_back(song.cell(kTracks, pattern, r, track));
    return cells;
}
Track NumberedTrack(int pattern, int track) {
    Track cells;
    for (int r = 0; r < 64; ++r)
        cells.push_back(Numbered(pattern, r, track));
    return cells;
}

// A 3-track song with two patterns, every cell numbered, the editor opened on pattern
// `pattern` and `keys` typed; the tracks of both patterns afterwards.
struct Result {
    std::vector<Track> tracks;  // pattern 0 tracks 0..2, then pattern 1
    Screen screen;
};
Result EditNumbered(int pattern, const std::string& keys) {
    pc::Pc pc(VoxarConfig());
    Result result;
    std::string to_pattern = ClickArrow(kPatternCount, kUp) + ClickArrow(kPattern, kUp, pattern);
    RunInProcess(pc, {{NewSong(2, kTracks) + to_pattern, FillPatterns},
                      {kEditPattern + keys, [&](pc::Pc& m) {
                           const SongView song(m);
                           for (int p = 0; p < 2; ++p)
                               for (int t = 0; t < kTracks; ++t)
                                   result.tracks.push_back(TrackOf(song, p, t));
                           result.screen = ScreenOf(m);
                       }}});
    return result;
}

struct RowCase {
    const char* name;
    std::string keys;
    int track;                                    // the track that changes, of pattern 0
    std::function<Track(const Track&)> expected;  // from the numbered track
};

TEST(PatternRows, InsAndDelMoveTheRestOfTheTrack) {
    const RowCase cases[] = {
        {"Ins on row 10", Repeat("down", 10) + Keys({"right", "ins"}), 0,
         [](const Track& t) {
             Track e(t.begin(), t.begin() + 10);
             e.push_back({});
             e.insert(e.end(), t.begin() + 10, t.begin() + 63);
             return e;
         }},
        {"Del on row 10 of track 1", Repeat("down", 10) + Repeat("right", 8) + Keys({"del"}), 1,
         [](const Track& t) {
             Track e(t.begin(), t.begin() + 10);
             e.insert(e.end(), t.begin() + 11, t.end());
             e.push_back({});
             return e;
         }},
        {"Ins on row 0 of track 2", Repeat("right", 16) + Keys({"ins"}), 2,
         [](const Track& t) {
             Track e{CellBytes{}};
             e.insert(e.end(), t.begin(), t.begin() + 63);
             return e;
         }},
        {"Ins on row 63 only empties that cell", Repeat("down", 63) + Keys({"ins"}), 0,
         [](Track t) {
             t[63] = {};
             return t;
         }},
        {"Del on row 63 only empties that cell", Repeat("down", 63) + Keys({"del"}), 0,
         [](Track t) {
             t[63] = {};
             return t;
         }},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = EditNumbered(0, c.keys);
        for (int t = 0; t < kTracks; ++t) {
            const Track numbered = NumberedTrack(0, t);
            EXPECT_EQ(r.tracks[static_cast<size_t>(t)],
                      t == c.track ? c.expected(numbered) : numbered)
                << "track " << t;
            EXPECT_EQ(r.tracks[static_cast<size_t>(kTracks + t)], NumberedTrack(1, t));
        }
    }
}

TEST(PatternRows, F8CopiesTheMarkedTrackOverTheCursorsTrack) {
    // Without F7 the mark is 0: track 0 of pattern 0, onto track 2 of pattern 1.
    Result r = EditNumbered(1, Repeat("right", 16) + Keys({"f8"}));
    EXPECT_EQ(r.tracks[kTracks + 2], NumberedTrack(0, 0));
    EXPECT_EQ(r.tracks[kTracks + 1], NumberedTrack(1, 1));
    EXPECT_EQ(r.tracks[0], NumberedTrack(0, 0));
    // Marked with F7 on track 1, pasted on track 0 of the same pattern.
    r = EditNumbered(1, Repeat("right", 8) + Keys({"f7", "left", "f8", "down"}));
    EXPECT_EQ(r.tracks[kTracks + 0], NumberedTrack(1, 1));
    EXPECT_EQ(r.tracks[kTracks + 1], NumberedTrack(1, 1));
    // Onto itself: nothing changes.
    r = EditNumbered(0, Keys({"right", "f7", "f8"}));
    for (int t = 0; t < kTracks; ++t)
        EXPECT_EQ(r.tracks[static_cast<size_t>(t)], NumberedTrack(0, t));
}

TEST(PatternRows, TheCursorIsFourPixelsAboveAndBelowTheCursorRow) {
    pc::Pc pc(VoxarConfig());
    std::vector<Screen> screens;
    auto look = [&](pc::Pc& m) { screens.push_back(ScreenOf(m)); };
    RunInProcess(pc, {{NewSong(2, kTracks), nullptr},
                      {kEditPattern, look},
                      {Repeat("right", 13), look},
                      {Keys({"esc"}), look}});
    ASSERT_EQ(screens.size(), 3u);
    const uint8_t colours[4] = {5, 6, 6, 5};
    // At (16, 160) and (16, 166) first; after 13 steps right, at column 1, field 5: x 72.
    for (int line : {160, 166})
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(screens[0][line * 320 + 16 + i], colours[i]);
            EXPECT_EQ(screens[1][line * 320 + 16 + i], 2) << "the old place cleared";
            EXPECT_EQ(screens[1][line * 320 + 72 + i], colours[i]);
            EXPECT_EQ(screens[2][line * 320 + 72 + i], 2) << "gone after Esc";
        }
    EXPECT_EQ(CursorOn(screens[1]), (CursorPlace{1, 5}));
    // Only the eight pixels differ between the two places.
    int differing = 0;
    for (size_t i = 0; i < screens[0].size(); ++i)
        differing += screens[0][i] != screens[1][i];
    EXPECT_EQ(differing, 16);
}

// Down and Up move the window by pixel blocks; F7 and F8 on the same track change nothing in
// the song but draw the whole window again, which must give the very same screen.
TEST(PatternRows, AScrolledWindowIsTheWindowDrawnAnew) {
    const std::string moves[] = {
        Repeat("down", 1),
        Repeat("down", 4),
        Repeat("down", 5),
        Repeat("down", 6),
        Repeat("down", 30),
        Repeat("down", 58),
        Repeat("down", 59),
        Repeat("down", 63),
        Repeat("down", 40) + Repeat("up", 38),
        Repeat("down", 63) + Repeat("up", 3),
    };
    for (const std::string& keys : moves) {
        SCOPED_TRACE(keys);
        pc::Pc pc(VoxarConfig());
        Screen scrolled, drawn;
        RunInProcess(pc, {{NewSong(2, kTracks), FillPatterns},
                          {kEditPattern + keys, [&](pc::Pc& m) { scrolled = ScreenOf(m); }},
                          {Keys({"f7", "f8"}), [&](pc::Pc& m) { drawn = ScreenOf(m); }}});
        EXPECT_EQ(scrolled, drawn);
        EXPECT_NE(RowNumberAt(scrolled, 5), "  ");
    }
}

// The proof that Down moves pixels: cells changed in memory behind the editor's back keep their
// old look on the rows that moved, while the one row that enters is drawn from the song.
TEST(PatternRows, DownMovesTheRowsPixelsAndDrawsOnlyTheRowThatEnters) {
    pc::Pc pc(VoxarConfig());
    Screen screen;
    RunInProcess(pc, {{NewSong(2, kTracks) + kEditPattern,
                       [](pc::Pc& m) {
                           SongView song(m);
                           for (int row : {3, 6})
                               song.put(kTracks, 0, row, 0, {0x4C, 0x07, 0x0E, 0x55});
                       }},
                      {Keys({"down"}), [&](pc::Pc& m) { screen = ScreenOf(m); }}});
    // Cursor on row 1: row 3 two text rows below it, row 6 entering at the bottom.
    EXPECT_EQ(RowNumberAt(screen, 7), "03");
    EXPECT_EQ(CellAt(screen, 7, 0), "--- 0000");
    EXPECT_EQ(RowNumberAt(screen, 10), "06");
    EXPECT_EQ(CellAt(screen, 10, 0), "B-4 7E55");
}

}  // namespace
}  // namespace voxar::shell::testing

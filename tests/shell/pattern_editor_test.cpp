// The pattern editor as a user types into it: what every key does to the cell under the cursor,
// where the cursor goes, what the window and the status fields show, the row operations, and the
// window scrolled by moving pixels looking the same as the window drawn anew.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_run.h"

namespace voxar::shell::testing {
namespace {

// The cursor row stays in this place while the pattern moves past it, so tests find the cursor's
// row number here and its neighbours at one less and one more.
constexpr int kCursorRow = 5;  // the cursor row's place among the window's 11 text rows

// A song of `tracks` tracks on AdLib, the cells of `before` put into pattern 0, the editor
// started, `keys` typed; then `check` on the machine.
struct EditRun {
    // Also the stride of the cells in memory, so `put` and `cell` need the same number to find a
    // row.
    int tracks = 1;
    std::vector<std::pair<int, CellBytes>> before;  // (row, cell) of track 0
    std::string keys;
};

// Puts the cells in between the two steps: the song must exist before it has an address, and the
// editor must open afterwards so that its first window already shows them. The check runs while
// the machine still exists, so it can read memory as well as the screen.
void RunEdit(const EditRun& edit, const std::function<void(pc::Pc&, const Screen&)>& check) {
    pc::Pc pc(VoxarConfig());
    RunInProcess(pc, {{NewSong(2, edit.tracks),
                       [&](pc::Pc& m) {
                           SongView song(m);
                           for (const auto& [row, cell] : edit.before)
                               song.put(edit.tracks, 0, row, 0, cell);
                       }},
                      {kEditPattern + edit.keys, [&](pc::Pc& m) { check(m, ScreenOf(m)); }}});
}

// Moves by fields. A cell has eight, numbered 0 to 7, one for each character shown: 0 and 1 the
// note, 2 the octave, 3 and 4 the instrument, 5 the effect, 6 and 7 its parameter. From field 0,
// Right(8) therefore lands on the next track.
std::string Right(int times) {
    return Repeat("right", times);
}

// Octave and instrument are checked besides the cell because typing a digit into field 2, 3 or 4
// also changes the current value in the status fields.
struct EntryCase {
    const char* name;
    CellBytes before;
    std::string keys;  // typed after the editor starts, the last one on the cell
    CellBytes after;
    const char* octave;      // shown at (311, 101)
    const char* instrument;  // INSTRUM on the panel
};

TEST(PatternEditor, EveryEntryChangesItsCellAndMovesOneRowDown) {
    // The note byte has the octave in its high nibble and the note, 1 for C to 12 for B, in the
    // low one; the D key is an E, so octave 3 gives 35h. A typed note also writes the current
    // instrument, even 0 over an existing 9, and leaves the effect bytes alone. On field 3, 7 over
    // 05 would make 75h, above the highest instrument, and becomes 3Fh.
    const EntryCase cases[] = {
        {"D with octave 3 and instrument 5",
         {0, 0, 0x0A, 0x12},
         Repeat("f2", 3) + Repeat("f4", 5) + Keys({"d"}),
         {0x35, 0x05, 0x0A, 0x12},
         "03",
         "005"},
        {"lower-case a is C",
         {0, 9, 0, 0},
         Repeat("f2", 2) + Keys({"a"}),
         {0x21, 0, 0, 0},
         "02",
         "000"},
        {"Z and W are both C#", {}, Keys({"z", "up", "w"}), {0x02, 0, 0, 0}, "00", "000"},
        {"octave 12 is stored though no table holds it",
         {},
         Repeat("f2", 12) + Repeat("f4", 2) + Keys({"j"}),
         {0xCC, 0x02, 0, 0},
         "12",
         "002"},
        {"7 on field 3 over instrument 05 clamps to 3F",
         {0x35, 0x05, 0, 0},
         Right(3) + Keys({"7"}),
         {0x35, 0x3F, 0, 0},
         "00",
         "03F"},
        {"F on field 4 keeps the high digit",
         {0x35, 0x12, 0, 0},
         Right(4) + Keys({"f"}),
         {0x35, 0x1F, 0, 0},
         "00",
         "01F"},
        {"B on field 2 over note 35 moves the octave",
         {0x35, 0x05, 0, 0},
         Right(2) + Keys({"B"}),
         {0xB5, 0x05, 0, 0},
         "11",
         "000"},
        {"B on field 2 without a note sets only the octave",
         {0, 0x05, 0, 0},
         Right(2) + Keys({"b"}),
         {0, 0x05, 0, 0},
         "11",
         "000"},
        {"C on field 5 is the whole effect byte",
         {0, 0, 0x1A, 0x12},
         Right(5) + Keys({"c"}),
         {0, 0, 0x0C, 0x12},
         "00",
         "000"},
        {"9 on field 6", {0, 0, 0, 0x12}, Right(6) + Keys({"9"}), {0, 0, 0, 0x92}, "00", "000"},
        {"E on field 7", {0, 0, 0, 0x12}, Right(7) + Keys({"e"}), {0, 0, 0, 0x1E}, "00", "000"},
        {"a blank on field 0 empties the note",
         {0x35, 0x05, 0x0A, 0x12},
         Keys({"space"}),
         {0, 0x05, 0x0A, 0x12},
         "00",
         "000"},
        {"a blank on field 1 too",
         {0x35, 0x05, 0x0A, 0x12},
         Right(1) + Keys({"space"}),
         {0, 0x05, 0x0A, 0x12},
         "00",
         "000"},
        {"X on field 0 only moves down",
         {0x35, 0x05, 0x0A, 0x12},
         Keys({"x"}),
         {0x35, 0x05, 0x0A, 0x12},
         "00",
         "000"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a machine of its own, so the octave and instrument left by one do not
        // reach the next.
        RunEdit({1, {{0, c.before}}, c.keys}, [&](pc::Pc& m, const Screen& screen) {
            const SongView song(m);
            EXPECT_EQ(song.cell(1, 0, 0, 0), c.after);
            // The entry must land on the row the cursor was on, not on the one it moves to. In the
            // case with "up" it also shows that the second key overwrote the first one's cell.
            EXPECT_EQ(song.cell(1, 0, 1, 0), CellBytes{});
            EXPECT_EQ(RowNumberAt(screen, kCursorRow), "01");
            EXPECT_EQ(OctaveShown(screen), c.octave);
            EXPECT_EQ(Panel(screen)[kInstrument], c.instrument);
        });
    }
}

TEST(PatternEditor, TheWindowShowsTheCellsAsTyped) {
    // The step down puts row 0 above the cursor and row 1 on it. An instrument below 10h is shown
    // with a blank for its high digit, so 05 with effect 0A 12 reads " 5A12", while 3F fills both
    // places.
    RunEdit({2, {{0, {0x4C, 0x05, 0x0A, 0x12}}, {1, {0x01, 0x3F, 0x0F, 0x02}}}, Keys({"down"})},
            [](pc::Pc&, const Screen& screen) {
                EXPECT_EQ(RowNumberAt(screen, kCursorRow - 1), "00");
                EXPECT_EQ(CellAt(screen, kCursorRow - 1, 0), "B-4 5A12");
                EXPECT_EQ(CellAt(screen, kCursorRow, 0), "C-03FF02");
                EXPECT_EQ(CellAt(screen, kCursorRow + 1, 0), "--- 0000");
                EXPECT_EQ(CellAt(screen, kCursorRow, 1), "--- 0000");
                EXPECT_EQ(CellAt(screen, kCursorRow, 2), "        ");  // a song of 2 tracks
                EXPECT_EQ(RowNumberAt(screen, kCursorRow - 2), "  ");  // nothing above row 0
            });
}

TEST(PatternEditor, OnRow63AnEntryChangesTheCellAndTheCursorStays) {
    // 70 steps down are more than the pattern has, so the cursor must stop at row 63. Both notes
    // then go into that one cell, and the filled row 62 shows that neither the stop nor the
    // entries touched the row above.
    RunEdit({1, {{62, {0x11, 0, 0, 0}}}, Repeat("down", 70) + Repeat("f4", 3) + Keys({"q", "q"})},
            [](pc::Pc& m, const Screen& screen) {
                const SongView song(m);
                EXPECT_EQ(song.cell(1, 0, 63, 0), (CellBytes{0x01, 0x03, 0, 0}));
                EXPECT_EQ(song.cell(1, 0, 62, 0), (CellBytes{0x11, 0, 0, 0}));
                EXPECT_EQ(RowNumberAt(screen, kCursorRow), "63");
                EXPECT_EQ(RowNumberAt(screen, kCursorRow - 1), "62");
                EXPECT_EQ(RowNumberAt(screen, kCursorRow + 1), "  ");
            });
}

TEST(PatternEditor, TheStatusFieldsKeepTheirBounds) {
    pc::Pc pc(VoxarConfig());
    std::vector<std::string> octaves, instruments, names;
    // Called after each step on the same machine, so the values build on one another: the
    // instrument goes from 0 to 2, is held at 3Fh by 70 more presses, and 62 presses back leave 1.
    auto look = [&](pc::Pc& m) {
        const Screen s = ScreenOf(m);
        octaves.push_back(OctaveShown(s));
        instruments.push_back(Panel(s)[kInstrument]);
        names.push_back(NameLine(s));
    };
    const std::string piano = "PIANO";
    RunInProcess(pc, {{NewSong(2),
                       [&](pc::Pc& m) {
                           const uint32_t song = SongAddress(m);
                           for (size_t i = 0; i < piano.size(); ++i)
                               m.memory().write8(song + 276 + 64 + static_cast<uint32_t>(i),
                                                 static_cast<uint8_t>(piano[i]));
                       }},
                      {kEditPattern + Keys({"f1", "f3"}), look},
                      {Repeat("f2", 20) + Repeat("f4", 2), look},
                      {Repeat("f4", 70), look},
                      {Repeat("f3", 62), look}});
    EXPECT_EQ(octaves, (std::vector<std::string>{"00", "15", "15", "15"}));
    EXPECT_EQ(instruments, (std::vector<std::string>{"000", "002", "03F", "001"}));
    EXPECT_EQ(names[1], "PIANO");
    EXPECT_EQ(names[3], "");
}

struct CursorCase {
    // The cursor's place is a column of the window and a field, not a track: the track is the
    // column plus the first track shown.
    const char* name;
    int tracks;
    std::string keys;
    CursorPlace cursor;
    int first_track_shown;  // the track of column 0, read from its instrument number
};

TEST(PatternEditor, TheCursorStopsAtTheEdgesAndScrollsTheTracks) {
    // The window holds eight tracks, so with 12 the first one shown is at most 4. 95 steps right
    // reach track 11, field 7, the last field of all. From there 64 steps left reach track 3,
    // field 7, which has scrolled to column 0.
    const CursorCase cases[] = {
        {"Left at the first field stays", 3, Keys({"left"}), {0, 0}, 0},
        {"Right moves one field", 3, Keys({"right"}), {0, 1}, 0},
        {"Right from field 7 goes to the next track", 3, Right(8), {1, 0}, 0},
        {"3 tracks: Right at the last field stays", 3, Right(23) + Right(3), {2, 7}, 0},
        {"3 tracks: Left from the last track's field 0", 3, Right(16) + Keys({"left"}), {1, 7}, 0},
        {"12 tracks: Right at column 7 scrolls one track", 12, Right(64), {7, 0}, 1},
        {"12 tracks: the last track shown is track 11", 12, Right(95), {7, 7}, 4},
        {"12 tracks: Right at FirstVisibleTrack 4 does nothing", 12, Right(100), {7, 7}, 4},
        {"12 tracks: Left at column 0 scrolls back", 12, Right(96) + Repeat("left", 64), {0, 7}, 3},
        {"12 tracks: Left back to track 0", 12, Right(64) + Repeat("left", 65), {0, 0}, 0},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc::Pc pc(VoxarConfig());
        Screen screen;
        RunInProcess(
            pc, {{NewSong(2, c.tracks),
                  [&](pc::Pc& m) {
                      SongView song(m);
                      // Each track carries its own number plus one as instrument, so the cell in
                      // column 0 tells which track the window starts with. With 12 tracks the
                      // highest is 0Ch, still a single digit on the screen.
                      for (int t = 0; t < c.tracks; ++t)
                          song.put(c.tracks, 0, 0, t, {0x41, static_cast<uint8_t>(t + 1), 0, 0});
                  }},
                 {kEditPattern + c.keys, [&](pc::Pc& m) { screen = ScreenOf(m); }}});
        // Checked together with the cell in column 0: the cursor alone would look right at column
        // 7 even if the tracks had not scrolled.
        EXPECT_EQ(CursorOn(screen), c.cursor);
        // C-4 with instrument track + 1, one hexadecimal digit.
        const std::string instrument(1, "0123456789ABC"[c.first_track_shown + 1]);
        EXPECT_EQ(CellAt(screen, kCursorRow, 0), "C-4 " + instrument + "000");
    }
}

}  // namespace
}  // namespace voxar::shell::testing

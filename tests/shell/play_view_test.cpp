// The play screen's pattern view as a user turns it on with the third toggle icon: the window
// follows the row the engine plays, stays away with the icon off, and shows the tracks of the
// song playing even when an edit of a song with more tracks left FirstVisibleTrack higher.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor_run.h"

namespace voxar::shell::testing {
namespace {

const std::string kPatternViewIcon = Click(295, 124);
const std::string kPlay = ClickMenu(0, 0);
const std::string kEscape = "key esc\nwait idle\n";

// Every row of pattern 0: C-4 on every track, the instrument the track + 1, the row as parameter
// of an effect 0 (no arpeggio: 000 only on row 0).
void NumberedRows(pc::Pc& m, int tracks) {
    SongView song(m);
    for (int r = 0; r < 64; ++r)
        for (int t = 0; t < tracks; ++t)
            song.put(tracks, 0, r, t,
                     {0x41, static_cast<uint8_t>(t + 1), 0x0E, static_cast<uint8_t>(r)});
}

std::string Expected(int row, int track) {
    char text[16];
    std::snprintf(text, sizeof text, "C-4 %XE%02X", track + 1, row);
    return text;
}

TEST(PlayView, ThePatternViewFollowsThePlayedRow) {
    for (const bool icon : {true, false}) {
        SCOPED_TRACE(icon ? "icon on" : "icon off");
        pc::Pc pc(VoxarConfig());
        Screen before, during;
        RunInProcess(pc, {{NewSong(2, 3) + (icon ? kPatternViewIcon : "") + Settle(),
                           [&](pc::Pc& m) {
                               NumberedRows(m, 3);
                               before = ScreenOf(m);
                           }},
                          {kPlay + "wait 60\n", [&](pc::Pc& m) { during = ScreenOf(m); }},
                          {kEscape, nullptr}});
        if (!icon) {
            // The pointer, parked at (319, 199), is not drawn while the song plays.
            EXPECT_TRUE(SameIn(during, before, {0, 129, 318, 198}));
            continue;
        }
        // About 60 frames at 7 ticks a row: row 8 or so under the cursor line.
        const int row = std::stoi(RowNumberAt(during, 5));
        EXPECT_GE(row, 5);
        EXPECT_LE(row, 12);
        for (int k = 0; k < 11; ++k) {
            EXPECT_EQ(RowNumberAt(during, k),
                      (row - 5 + k < 10 ? "0" : "") + std::to_string(row - 5 + k));
            for (int t = 0; t < 3; ++t)
                EXPECT_EQ(CellAt(during, k, t), Expected(row - 5 + k, t)) << k << " " << t;
            EXPECT_EQ(CellAt(during, k, 3), "        ");
        }
    }
}

TEST(PlayView, AFourTrackSongAfterATwelveTrackEditShowsItsOwnTracks) {
    pc::Pc pc(VoxarConfig());
    Screen during;
    // The 12-track edit leaves FirstVisibleTrack at 4; the song is discarded and a 4-track one
    // made and played.
    RunInProcess(pc,
                 {{NewSong(2, 12) + kEditPattern + Repeat("right", 95) + kEscape + ClickDevice(2) +
                       ClickArrow(kVoices, kDown, 8) + ClickDevice(2) + kPatternViewIcon,
                   [](pc::Pc& m) { NumberedRows(m, 4); }},
                  {kPlay + "wait 30\n", [&](pc::Pc& m) { during = ScreenOf(m); }},
                  {kEscape, nullptr}});
    EXPECT_EQ(Panel(during)[kVoices], "004");
    const int row = std::stoi(RowNumberAt(during, 5));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(CellAt(during, 5, t), Expected(row, t)) << t;
    for (int column = 4; column < 8; ++column)
        EXPECT_EQ(CellAt(during, 5, column), "        ") << column;
}

}  // namespace
}  // namespace voxar::shell::testing

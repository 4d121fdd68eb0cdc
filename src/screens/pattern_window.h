#pragma once
// The pattern window of the lower screen: 11 text rows of 6 lines around the cursor row (always
// the sixth, y 161) and 8 track columns from FirstVisibleTrack, with the row numbers on the left.
// The pattern editor draws it on the screen and scrolls it by moving pixel blocks; the play
// screens' pattern view draws it into the back buffer and copies it to the screen in one piece.
#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "song/song_model.h"
#include "state/app_state.h"

namespace voxar::screens {

// The texts of one cell as the window shows them: the note ("---" or name and octave digit), the
// instrument (one digit up to 15, two above), the effect command digit and the parameter.
struct CellTexts {
    std::string note, instrument, command, parameter;
};
CellTexts CellText(const song::Cell& cell);

// The tracks shown: min(TrackCount, 8).
int VisibleTracks(const state::AppState& state);

// Row `row` of `pattern` at line y of the surface: its number, then the cells of the visible
// tracks from FirstVisibleTrack. Draws only glyph pixels; the caller has cleared the strip.
void DrawPatternRow(pc::Machine& pc, const state::AppState& state, uint32_t pattern, int row, int y,
                    uint16_t surface);

// Clears the row-number column and the 8 track columns (66 lines from y 131), then draws the
// rows around CurrentRow that the window holds.
void DrawPatternWindow(pc::Machine& pc, const state::AppState& state, uint32_t pattern,
                       uint16_t surface);

// Clears the 8 track columns 6 lines high at y 161 and draws the cells of CurrentRow there; the
// row number stays.
void DrawCursorRow(pc::Machine& pc, const state::AppState& state, uint32_t pattern);

// One text row of scrolling on the screen, by moving the 60-line block of every column (the
// row-number column and the 8 track columns) through the scroll buffer and clearing the strip
// that comes free: `up` moves the block from y 137 to y 131 (the next row enters at the bottom),
// otherwise from y 131 to y 137.
void ScrollPatternWindow(pc::Machine& pc, bool up);

// For the play screens (bit 2 of DisplayFlags): CurrentPattern = the order entry at
// CurrentPosition; the window around CurrentRow drawn into the back buffer, which must hold a
// copy of the screen, and lines 131..200 of it (22400 bytes from offset 41924) copied to the
// screen in one FarCopyDwords. FirstVisibleTrack is first brought within 0..max(0, T - 8): an
// edit of a song with more tracks may have left it higher.
void DrawPatternView(pc::Machine& pc, state::AppState& state);

}  // namespace voxar::screens

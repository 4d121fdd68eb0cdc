/*
 * Draws a tracker pattern as text around a cursor row that stays at one height, either on the
 * screen or into a back buffer. Cells are read from the song on each draw and turned into four
 * short texts, which are placed at fixed offsets inside their track column. The drawing of text
 * leaves old pixels in place, so the window and cursor-row routines clear their strips first.
 * Scrolling moves pixels only and reads no song data, so the row that enters has to be drawn
 * afterwards by the caller. The play view also updates the current pattern and the first visible
 * track in the shared state.
 */
#include "screens/pattern_window.h"

#include <algorithm>
#include <cstdio>

#include "machine/far_memory.h"
#include "machine/flat_memory.h"
#include "machine/rectangles.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::screens {

namespace layout = ui::layout;

namespace {

constexpr uint16_t kScreen = state::segments::kScreen;
constexpr uint16_t kPitch = 320;
// The largest block scrolled is one track column: 32 x 60 bytes.
constexpr int kScrollLines = layout::kPatternWindowLines - layout::kPatternRowPitch;
constexpr int kLastRow = static_cast<int>(song::kRows) - 1;
// The play view's copy: 70 lines from (4, 131), the last 324 bytes beyond the visible screen.
constexpr uint16_t kViewOffset = 41924;
constexpr uint16_t kViewDwords = 5600;

// Fits 16 bits for the whole visible screen: (319, 199) gives 63999.
uint16_t Offset(int x, int y) {
    return static_cast<uint16_t>(y * kPitch + x);
}

void Fill(pc::Machine& pc, uint16_t surface, const layout::Rect& r) {
    machine::FillRect(pc, surface, Offset(r.left, r.top), static_cast<uint16_t>(r.width()),
                      static_cast<uint16_t>(r.height()), kPitch, layout::colour::kBackground);
}

void Text(pc::Machine& pc, const std::string& text, int x, int y, uint16_t surface) {
    ui::DrawText(pc, text, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                 layout::colour::kText, 1, surface);
}

// `digits` is a minimum width, not a limit: a larger value prints more digits and would run into
// the next field of the cell.
std::string Hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

int CellX(int column) {
    return layout::TrackColumn(column).left;
}

void DrawCells(pc::Machine& pc, const state::AppState& state, uint32_t pattern, int row, int y,
               uint16_t surface) {
    for (int column = 0; column < VisibleTracks(state); ++column) {
        const uint32_t track = static_cast<uint32_t>(state.FirstVisibleTrack + column);
        const CellTexts t =
            CellText(song::ReadCell(pc, state, pattern, static_cast<uint32_t>(row), track));
        const int x = CellX(column);
        Text(pc, t.note, x, y, surface);
        // One digit starts 4 pixels further right than two, so the last digit stands at x + 16
        // either way, directly before the command at x + 20.
        Text(pc, t.instrument, x + (t.instrument.size() == 2 ? 12 : 16), y, surface);
        Text(pc, t.command, x + 20, y, surface);
        Text(pc, t.parameter, x + 24, y, surface);
    }
}

}  // namespace

CellTexts CellText(const song::Cell& cell) {
    CellTexts t;
    // The low nibble is the semitone and the high nibble the octave: 4Ah is semitone 10 of octave
    // 4. Only a byte of zero counts as empty, so 40h still gets a name.
    const unsigned semitone = cell.note & 0x0F;
    if (cell.note == 0) {
        t.note = "---";
    } else {
        // Semitones 13..15 have no name; a note byte holds them only from a file.
        t.note =
            std::string(semitone <= 12 ? song::NoteNames[semitone] : "??") + Hex(cell.note >> 4, 1);
    }
    t.instrument = Hex(cell.instrument, cell.instrument > 15 ? 2 : 1);
    // The mask keeps the command to one digit, since the parameter starts only 4 pixels after it.
    t.command = Hex(cell.command & 0x0F, 1);
    t.parameter = Hex(cell.parameter, 2);
    return t;
}

int VisibleTracks(const state::AppState& state) {
    return std::min<int>(state.TrackCount, layout::kTrackColumns);
}

void DrawPatternRow(pc::Machine& pc, const state::AppState& state, uint32_t pattern, int row, int y,
                    uint16_t surface) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", row);
    Text(pc, number, layout::kRowNumberColumn.left, y, surface);
    DrawCells(pc, state, pattern, row, y, surface);
}

void DrawPatternWindow(pc::Machine& pc, const state::AppState& state, uint32_t pattern,
                       uint16_t surface) {
    Fill(pc, surface, layout::kRowNumberColumn);
    for (int column = 0; column < layout::kTrackColumns; ++column)
        Fill(pc, surface, layout::TrackColumn(column));
    const int current = state.CurrentRow;
    // Away from the pattern's ends the window is full, with the cursor row sixth: CurrentRow 20
    // shows rows 15 to 25.
    int first = current - layout::kPatternCursorTextRow;
    int count = layout::kPatternTextRows;
    int y = layout::kPatternWindowTop;
    // Near the start the lines above row 0 stay blank and drawing begins lower. For CurrentRow 2,
    // rows 0 to 7 are drawn from y 149, which puts row 2 at y 161.
    if (current < layout::kPatternCursorTextRow) {
        first = 0;
        count = current + layout::kPatternCursorTextRow + 1;
        y = layout::kPatternCursorY - layout::kPatternRowPitch * current;
    }
    // Near the end only the count shrinks, so that no row past the last is read; on the last row
    // itself six rows remain, the cursor row being the lowest.
    if (current > kLastRow - layout::kPatternCursorTextRow)
        count = kLastRow + layout::kPatternCursorTextRow + 1 - current;
    for (int k = 0; k < count; ++k, y += layout::kPatternRowPitch)
        DrawPatternRow(pc, state, pattern, first + k, y, surface);
}

void DrawCursorRow(pc::Machine& pc, const state::AppState& state, uint32_t pattern) {
    for (int column = 0; column < layout::kTrackColumns; ++column) {
        const layout::Rect c = layout::TrackColumn(column);
        Fill(pc, kScreen,
             layout::RectAt(c.left, layout::kPatternCursorY, c.width(), layout::kPatternRowPitch));
    }
    DrawCells(pc, state, pattern, state.CurrentRow, layout::kPatternCursorY, kScreen);
}

void ScrollPatternWindow(pc::Machine& pc, bool up) {
    const int top = layout::kPatternWindowTop;
    const int from = up ? top + layout::kPatternRowPitch : top;
    const int to = up ? top : top + layout::kPatternRowPitch;
    const int strip = up ? top + kScrollLines : top;
    auto move = [&](const layout::Rect& column) {
        const uint16_t width = static_cast<uint16_t>(column.width());
        machine::GrabRect(pc, kScreen, Offset(column.left, from), state::segments::kScrollBuffer, 0,
                          width, kScrollLines, kPitch);
        // Must come after the grab, because the strip is part of the source block. It lies outside
        // the destination, so the put does not cover it again.
        Fill(pc, kScreen, layout::RectAt(column.left, strip, width, layout::kPatternRowPitch));
        machine::PutRect(pc, state::segments::kScrollBuffer, 0, kScreen, Offset(column.left, to),
                         width, kScrollLines, kPitch);
    };
    // The columns share one scroll buffer at offset 0, so each is grabbed and put back before the
    // next begins.
    move(layout::kRowNumberColumn);
    for (int column = 0; column < layout::kTrackColumns; ++column)
        move(layout::TrackColumn(column));
}

void DrawPatternView(pc::Machine& pc, state::AppState& state) {
    state.CurrentPattern = static_cast<int16_t>(machine::FlatReadByte(
        pc, song::OrderEntryAddress(state, static_cast<uint16_t>(state.CurrentPosition))));
    // With 10 tracks the highest first track is 2; with 8 or fewer it is 0.
    state.FirstVisibleTrack = static_cast<int16_t>(std::clamp<int>(
        state.FirstVisibleTrack, 0, std::max(0, state.TrackCount - layout::kTrackColumns)));
    DrawPatternWindow(pc, state, static_cast<uint16_t>(state.CurrentPattern),
                      state.BackBufferSegment);
    // The block spans whole lines, including the gaps between columns that the window drawing
    // never touches; these come from the earlier copy of the screen.
    machine::FarCopyDwords(pc, state.BackBufferSegment, kViewOffset, kScreen, kViewOffset,
                           kViewDwords);
}

}  // namespace voxar::screens

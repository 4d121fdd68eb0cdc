/*
 * Writes numbers and names from the application state into their boxes on the main screen,
 * straight into the screen segment. Each number takes the same path: it becomes padded text, its
 * box is cleared, and the text is drawn from the box's top left corner. The state is only read
 * here, so callers change it first and then show the part that changed.
 */
#include "screens/status_panel.h"

#include <cstdio>
#include <string>

#include "machine/flat_memory.h"
#include "machine/rectangles.h"
#include "song/song_model.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::screens {

namespace layout = ui::layout;

namespace {

constexpr uint16_t kScreen = state::segments::kScreen;

// Byte offset of a pixel at 320 bytes a row: (10, 2) gives 650. The last pixel of a 320 by 200
// screen, (319, 199), gives 63999, which still fits in 16 bits.
uint16_t Offset(layout::Point p) {
    return static_cast<uint16_t>(p.y * 320 + p.x);
}

// Clears a box with the background and draws the text in it at scale 1.
void ShowInBox(pc::Machine& pc, layout::Rect box, const std::string& text, uint8_t colour) {
    machine::FillRect(pc, kScreen, Offset(box.origin()), static_cast<uint16_t>(box.width()),
                      static_cast<uint16_t>(box.height()), 320, layout::colour::kBackground);
    ui::DrawText(pc, text, static_cast<uint16_t>(box.left), static_cast<uint16_t>(box.top), colour,
                 1, kScreen);
}

// The number without sign, zero padded on the left to `width` characters.
std::string Padded(int value, int width, bool hexadecimal) {
    // The width is a minimum, not a limit: at width 3, 5 gives "005" while 1000 keeps its four
    // digits. The cast to uint16_t makes a negative value show as its 16-bit pattern, so -1 comes
    // out as 65535.
    char text[16];
    std::snprintf(text, sizeof text, hexadecimal ? "%0*X" : "%0*u", width,
                  static_cast<unsigned>(static_cast<uint16_t>(value)));
    return text;
}

}  // namespace

void ShowPanelValue(pc::Machine& pc, const state::AppState& state, int row) {
    int value = 0;
    bool hexadecimal = false;
    switch (row) {
        case kPositionRow:
            value = state.CurrentPosition;
            break;
        case kLengthRow:
            value = state.SongLength;
            break;
        case kPatternRow:
            value = state.CurrentPattern;
            break;
        case kPatternCountRow:
            value = state.PatternCount;
            break;
        case kRestartRow:
            value = state.RestartPosition;
            break;
        case kInstrumentRow:
            value = state.CurrentInstrument, hexadecimal = true;
            break;
        case kInstrumentCountRow:
            value = state.InstrumentCount, hexadecimal = true;
            break;
        case kVoicesRow:
            value = state.FmVoices;
            break;
        default:
            return;
    }
    ShowInBox(pc, layout::PanelValueBox(row), Padded(value, 3, hexadecimal),
              layout::colour::kPanelValue);
}

void ShowOctave(pc::Machine& pc, const state::AppState& state) {
    ShowInBox(pc, layout::kOctaveClear, Padded(state.CurrentOctave, 2, false),
              layout::colour::kText);
}

uint32_t NameFieldAddress(const state::AppState& state) {
    if (state.CurrentInstrument == 0) return state.Memory.SongAddress;
    return song::InstrumentRecordAddress(state, static_cast<uint16_t>(state.CurrentInstrument));
}

std::string ReadNameField(pc::Machine& pc, const state::AppState& state) {
    const machine::FlatAddress name = NameFieldAddress(state);
    // The characters around a zero byte join up.
    std::string text;
    for (uint32_t k = 0; k < song::kSongNameLength; ++k) {
        uint16_t c = machine::FlatReadByte(pc, name + k);
        // The bytes 'A', 0, 'B' give "AB", so a character's place in the text can differ from its
        // place in the field.
        if (c != 0) text.push_back(static_cast<char>(c));
    }
    return text;
}

void ShowNameField(pc::Machine& pc, const state::AppState& state) {
    std::string text = ReadNameField(pc, state);
    const layout::Rect& box = layout::kNameClear;
    // ShowInBox draws at scale 1, so the name, with a scale of its own, is cleared and drawn here.
    // Without the clearing, the end of a longer name would stay beside a shorter one.
    machine::FillRect(pc, kScreen, Offset(box.origin()), static_cast<uint16_t>(box.width()),
                      static_cast<uint16_t>(box.height()), 320, layout::colour::kBackground);
    ui::DrawText(pc, text, static_cast<uint16_t>(box.left), static_cast<uint16_t>(box.top),
                 layout::colour::kText, layout::kNameScale, kScreen);
}

void ShowStatusPanel(pc::Machine& pc, const state::AppState& state) {
    // Relies on the row numbers running without a gap from kPositionRow to kVoicesRow.
    for (int row = kPositionRow; row <= kVoicesRow; ++row)
        ShowPanelValue(pc, state, row);
    ShowOctave(pc, state);
    ShowNameField(pc, state);
}

}  // namespace voxar::screens

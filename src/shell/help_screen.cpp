/*
 * Draws a page of fixed text over the lower part of the main screen, waits for a click on its
 * button and then puts back what it covered. The page is built in layers: background, button
 * image, then text. Nothing of the screen is saved beforehand; the restore copies the main picture
 * and rebuilds the icon highlights from DisplayFlags, so anything else drawn in that area is gone.
 */
#include "shell/help_screen.h"

#include <string>
#include <string_view>

#include "machine/far_memory.h"
#include "machine/rectangles.h"
#include "ui/events.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::shell {

namespace layout = ui::layout;

namespace {

constexpr uint16_t kScreen = state::segments::kScreen;

// Palette indices of the page.
constexpr uint8_t kRuleColour = 15;
constexpr uint8_t kHeadingColour = 6;
constexpr uint8_t kBodyColour = 9;

// The view does not own its characters, so it must point at literals or other storage that lasts.
// In a literal, \xF8 must be followed by something other than a hexadecimal digit, like the X in
// N\xF8XY, or the digit becomes part of the escape.
struct HelpLine {
    int x, y;
    uint8_t colour;
    std::string_view text;
};

// Scale 1, drawn in this order. The empty lines are the product line and the two lines about
// distribution; the row at y 145 stays empty. F8h is the degree sign of code page 437.
constexpr HelpLine kLines[] = {
    {70, 121, layout::colour::kText, ""},
    {70, 127, kRuleColour, "--------------------------------------------"},
    {2, 133, layout::colour::kText, ""},
    {2, 139, layout::colour::kText, ""},
    {2, 151, kHeadingColour, "EFFECT AND PARAMETERS:"},
    {94, 151, kBodyColour, "000->NOP, 0XY->ARPEGGIO, 1XY->SLIDE UP/DIV"},
    {2, 157, kBodyColour, "2XY->SLIDE DOWN/DIV, 3XY->SLIDE UP, 4XY->SLIDE DOWN, 5XY->SET VOLUME"},
    {2, 163, kBodyColour,
     "6XY TO 9XY->UNUSED YET, AXY->RETRIGGER SAMPLE/XYDIV, BXY->SET KEY SPEED XY/DIV"},
    {2, 169, kBodyColour, "CXY->GOTO POSITION N\xF8XY, DXY->UNUSED YET, E0Y->SET/RESET FILTER Y"},
    {2, 175, kBodyColour, "F00->STOP PLAYING AND GOTO RESTART"},
    {2, 181, kBodyColour, "F01->STOP PATTERN AND GOTO NEXT PATTERN, F02->STOP INSTRUMENT"},
    {2, 187, kHeadingColour, "HOT KEYS:"},
    {42, 187, kBodyColour, "F1->OCTAVE -, F2->OCTAVE +, F3->PREV. INSTRUMENT, F4->NEXT INSTRUMENT"},
    {2, 193, kBodyColour,
     "F7->SELECT TRACK, F8->COPY TRACK, Q->QUIT, L->LOAD, S->SAVE, P->PLAY, E->EDIT"},
};

uint16_t Offset(int x, int y) {
    return static_cast<uint16_t>(y * layout::kScreenWidth + x);
}

void WaitForExit(pc::Machine& pc, state::AppState& state) {
    for (;;) {
        // Event and key start empty on each pass, so a click from an earlier poll cannot count
        // again.
        uint16_t event = 0;
        std::string key;
        ui::PollEvent(pc, state, event, key);
        if (event == ui::kEventLeftClick &&
            layout::kExitButton.contains(state.MouseX, state.MouseY))
            return;
    }
}

}  // namespace

void HelpScreen(pc::Machine& pc, state::AppState& state) {
    const layout::Rect& clear = layout::kHelpClear;
    machine::FillRect(pc, kScreen, Offset(clear.left, clear.top),
                      static_cast<uint16_t>(clear.width()), static_cast<uint16_t>(clear.height()),
                      layout::kScreenWidth, layout::colour::kBackground);
    const layout::Rect& exit = layout::kExitButtonImage;
    // Source and destination share one offset, so the button must lie in the widget picture at the
    // very place where it appears on the screen.
    machine::CopyRect(pc, state.WidgetPictureSegment, Offset(exit.left, exit.top), kScreen,
                      Offset(exit.left, exit.top), static_cast<uint16_t>(exit.width()),
                      static_cast<uint16_t>(exit.height()), layout::kScreenWidth);
    for (const HelpLine& line : kLines)
        ui::DrawText(pc, line.text, static_cast<uint16_t>(line.x), static_cast<uint16_t>(line.y),
                     line.colour, 1, kScreen);

    WaitForExit(pc, state);

    // Rows 119..199 come back from the main picture, which knows no highlights: the icons of the
    // set DisplayFlags bits are lit again.
    const layout::Rect& area = layout::kPatternArea;
    const uint16_t offset = Offset(0, area.top);
    // Copies whole rows, four pixels at a time: 81 rows make 81 * 320 / 4 = 6480 dwords, starting
    // at 119 * 320 = 38080.
    machine::FarCopyDwords(pc, state.MainPictureSegment, offset, kScreen, offset,
                           static_cast<uint16_t>(area.height() * layout::kScreenWidth / 4));
    // This has to follow the copy: the highlight is an XOR, so on an icon still lit it would put
    // the light out. With DisplayFlags 2 only icon 1 is lit, since 1u << 1 is 2.
    for (int icon = 0; icon < layout::kToggleIcons; ++icon) {
        if (!(state.DisplayFlags & (1u << icon))) continue;
        const layout::Rect r = layout::ToggleIcon(icon);
        machine::XorFillRect(pc, kScreen, Offset(r.left, r.top), static_cast<uint16_t>(r.width()),
                             static_cast<uint16_t>(r.height()), layout::kScreenWidth,
                             layout::colour::kHighlightXor);
    }
}

}  // namespace voxar::shell

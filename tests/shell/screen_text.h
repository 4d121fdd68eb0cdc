#pragma once
// Reading the main screen back as a user sees it: the text drawn at a place in one colour, the
// panel values, the STATUS and NAME lines, and whether a rectangle is highlighted. Works on a shot
// read back from its PNG file and on screen memory alike.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "ui/screen_layout.h"

namespace voxar::shell::testing {

// 320 x 200 palette indices, row by row.
using Screen = std::vector<uint8_t>;

std::optional<Screen> ReadShot(const std::string& path);
Screen ScreenOf(const pc::Pc& pc);
Screen ScreenOf(const pc::Memory& memory);

// The characters of `count` cells of 4 x scale by 5 pixels from (x, y): a cell reads as the
// character whose tiny-font glyph covers exactly its pixels of `colour`. A cell without such
// pixels reads as a blank, one that matches no glyph as '?'.
std::string TextAt(const Screen& screen, int x, int y, int count, int scale, uint8_t colour);

// Draws the text into the screen as the tiny font shows it: the glyph pixels of each character
// in colour, 4 x scale pixels apart, nothing else. For the screens a test expects.
void PaintText(Screen& screen, int x, int y, std::string_view text, int scale, uint8_t colour);
// Copies the rectangle `from` of one picture to `to` of another.
void CopyArea(Screen& to, ui::layout::Point at, const Screen& from, ui::layout::Rect area);
void FillArea(Screen& screen, ui::layout::Rect area, uint8_t colour);
void XorArea(Screen& screen, ui::layout::Rect area, uint8_t value);

// The eight values of the status panel, POSITION to FM VOICE, as shown (three characters each).
using PanelValues = std::array<std::string, 8>;
PanelValues Panel(const Screen& screen);
// The STATUS line and the NAME line without their trailing blanks.
std::string StatusLine(const Screen& screen);
std::string NameLine(const Screen& screen);

// Every pixel of r is the pixel of `before` XOR 3 (highlighted), or equal to it.
bool XoredIn(const Screen& now, const Screen& before, ui::layout::Rect r);
bool SameIn(const Screen& now, const Screen& before, ui::layout::Rect r);
// Where two screens differ: the number of pixels and the first few, for a failure message.
std::string Differences(const Screen& now, const Screen& expected);

}  // namespace voxar::shell::testing

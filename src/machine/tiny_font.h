#pragma once
// The one font of the picture screen: 256 glyphs of 3 columns by 5 rows, drawn in one colour
// over whatever is there. A horizontal scale widens each column; rows are never scaled.
#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

inline constexpr unsigned kTinyFontRows = 5;
inline constexpr unsigned kTinyFontColumns = 3;
inline constexpr unsigned kTinyFontBytes = 256 * kTinyFontRows;

// Glyph c at byte 5c, one byte per row, top first; bit 6 is the left column, bit 4 the middle,
// bit 2 the right; other bits are ignored. Codes without a glyph (space among them) are blank.
extern const std::array<uint8_t, kTinyFontBytes> TinyFont;

// Draws the zero-terminated string at stringSegment:stringOffset with its first glyph's top-left
// pixel at (x, y) of the 320-byte-pitch surface at targetSegment:0. Low byte of colourAndScale:
// the colour; high byte: the scale (0 draws nothing). Each set column is scale pixels wide, a
// glyph cell 4 x scale wide (with a one-column gap) and 5 high. No clipping: the pixel address
// y x 320 + x is 16-bit and simply advances, so text past x = 319 continues on the next row.
void DrawTinyText(pc::Machine& pc, uint16_t stringSegment, uint16_t stringOffset, uint16_t x,
                  uint16_t y, uint16_t colourAndScale, uint16_t targetSegment);

}  // namespace voxar::machine

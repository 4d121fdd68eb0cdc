/*
 * Draws rectangles, lines and tiny-font text into a fixed grid of colour numbers. The drawing
 * methods all end in set, which drops points outside the grid, so shapes may overlap the border
 * without harm to memory. Rectangles include both bounds, which lets a line be a fill one pixel
 * thick.
 */
#include "canvas.h"

#include "machine/tiny_font.h"

namespace voxar::artwork {

namespace {
// Masks for the left, middle and right pixel of a glyph row: 0x44 lights the outer two.
constexpr uint8_t kColumnBits[machine::kTinyFontColumns] = {0x40, 0x10, 0x04};
}

Canvas::Canvas(uint8_t background) {
    pixels_.fill(background);
}

void Canvas::set(int x, int y, uint8_t colour) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    pixels_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = colour;
}

uint8_t Canvas::at(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    return pixels_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

void Canvas::fill(Rect rect, uint8_t colour) {
    for (int y = rect.top; y <= rect.bottom; ++y)
        for (int x = rect.left; x <= rect.right; ++x)
            set(x, y, colour);
}

void Canvas::horizontalLine(int left, int right, int y, uint8_t colour) {
    fill({left, y, right, y}, colour);
}

void Canvas::verticalLine(int x, int top, int bottom, uint8_t colour) {
    fill({x, top, x, bottom}, colour);
}

void Canvas::text(Point at, std::string_view text, uint8_t colour, int scale) {
    int glyph_x = at.x;
    for (char character : text) {
        const auto code = static_cast<uint8_t>(character);
        for (unsigned row = 0; row < machine::kTinyFontRows; ++row) {
            const uint8_t bits = machine::TinyFont[code * machine::kTinyFontRows + row];
            for (unsigned column = 0; column < machine::kTinyFontColumns; ++column) {
                // Unset bits leave the canvas as it was, so text has no background box.
                if ((bits & kColumnBits[column]) == 0) continue;
                for (int p = 0; p < scale; ++p)
                    set(glyph_x + static_cast<int>(column) * scale + p,
                        at.y + static_cast<int>(row), colour);
            }
        }
        // Three columns and a gap, widened by scale; the height stays the same.
        glyph_x += 4 * scale;
    }
}

}  // namespace voxar::artwork

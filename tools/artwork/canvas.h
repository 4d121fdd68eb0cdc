#pragma once
// A 320x200 picture of palette indices and the few drawing operations the artwork needs. Text is
// drawn with the program's own tiny font, exactly as the program draws it on the screen.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ui/screen_layout.h"

namespace voxar::artwork {

using ui::layout::Point;
using ui::layout::Rect;
using ui::layout::RectAt;

class Canvas {
  public:
    static constexpr int kWidth = ui::layout::kScreenWidth;
    static constexpr int kHeight = ui::layout::kScreenHeight;
    static constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

    explicit Canvas(uint8_t background);

    // Drawing outside the picture is dropped: the artwork never relies on wrapping.
    void set(int x, int y, uint8_t colour);
    uint8_t at(int x, int y) const;
    void fill(Rect rect, uint8_t colour);
    void horizontalLine(int left, int right, int y, uint8_t colour);
    void verticalLine(int x, int top, int bottom, uint8_t colour);
    // Glyphs of the tiny font: 3x5 cells advancing 4 x scale, columns scale pixels wide.
    void text(Point at, std::string_view text, uint8_t colour, int scale = 1);

    std::span<const uint8_t> pixels() const { return pixels_; }

  private:
    std::array<uint8_t, kPixels> pixels_{};
};

// Width of the pixels a text covers: the last glyph has no gap after it.
constexpr int TextWidth(std::string_view text, int scale = 1) {
    return text.empty() ? 0 : static_cast<int>(4 * text.size() - 1) * scale;
}

// The origin that centres a text (5 lines high) in a rectangle, rounding up and left.
constexpr Point CentredText(Rect rect, std::string_view text, int scale = 1) {
    return {rect.left + (rect.width() - TextWidth(text, scale)) / 2,
            rect.top + (rect.height() - 5) / 2};
}

}  // namespace voxar::artwork

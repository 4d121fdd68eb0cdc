// The desktop icon's picture: the logo's V on a square of its plate, the same letter as the main
// picture's logo at a smaller cell, and nothing drawn outside its square.
#include <gtest/gtest.h>

#include <algorithm>

#include "logo.h"
#include "palette.h"
#include "pictures.h"

namespace voxar::artwork {
namespace {

bool IsChrome(uint8_t colour) {
    return colour >= ink::kChrome && colour < ink::kChrome + ink::kChromeShades;
}

Canvas Mark(Point at) {
    Canvas canvas(0);
    DrawLogoMark(canvas, at);
    return canvas;
}

TEST(LogoMark, FillsItsSquareWithPlateOutlineAndChromeAndNothingElse) {
    const Point at = {40, 30};
    const Canvas canvas = Mark(at);
    int chrome = 0;
    int outline = 0;
    for (int y = 0; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const uint8_t colour = canvas.at(x, y);
            const bool inside =
                x >= at.x && x < at.x + kLogoMarkSize && y >= at.y && y < at.y + kLogoMarkSize;
            if (!inside) {
                ASSERT_EQ(colour, 0) << x << "," << y;
                continue;
            }
            ASSERT_TRUE(colour == ink::kDisplay || colour == ink::kGridLine ||
                        colour == ink::kOutline || IsChrome(colour))
                << x << "," << y << ": " << int{colour};
            chrome += IsChrome(colour) ? 1 : 0;
            outline += colour == ink::kOutline ? 1 : 0;
        }
    EXPECT_GT(chrome, 0);
    EXPECT_GT(outline, 0);
}

// The main picture's first letter, read cell by cell (3 pixels a cell, from the top left of the
// logo's chrome), against the mark's (2 pixels a cell, one pixel in from its corner).
TEST(LogoMark, IsTheLogosFirstLetter) {
    const Canvas main = DrawMainPicture();
    int left = Canvas::kWidth;
    int top = Canvas::kHeight;
    for (int y = 0; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x)
            if (IsChrome(main.at(x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    ASSERT_LT(left, Canvas::kWidth) << "the main picture shows no logo";
    const Canvas mark = Mark({0, 0});
    int cells = 0;
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            const bool in_logo = IsChrome(main.at(left + 3 * column + 1, top + 3 * row + 1));
            const bool in_mark = IsChrome(mark.at(1 + 2 * column, 1 + 2 * row));
            EXPECT_EQ(in_mark, in_logo) << "cell " << column << "," << row;
            cells += in_logo ? 1 : 0;
        }
    EXPECT_GT(cells, 10);
}

}  // namespace
}  // namespace voxar::artwork

// DrawText on a real machine: what is drawn, what is cut, and that a redraw in the background
// colour leaves nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "toolkit_test_support.h"
#include "ui/text.h"

namespace voxar::ui {
namespace {

using testing::ReadSurface;
using testing::Surface;

constexpr uint16_t kScreen = state::segments::kScreen;
constexpr uint16_t kBackground = 2;

struct Drawn {
    Surface before, after;
    int changed() const {
        int n = 0;
        for (size_t i = 0; i < before.size(); ++i)
            n += before[i] != after[i];
        return n;
    }
};

Drawn Draw(const std::string& text, uint16_t x, uint16_t y, uint16_t scale,
           uint16_t segment = kScreen) {
    pc::Pc pc;
    testing::WriteSurface(pc, segment, Surface(64000, kBackground));
    Drawn d{ReadSurface(pc, segment), {}};
    DrawText(pc, text, x, y, 12, scale, segment);
    d.after = ReadSurface(pc, segment);
    return d;
}

TEST(DrawText, EmptyTextAndScaleZeroDrawNothing) {
    EXPECT_EQ(Draw("", 10, 10, 1).changed(), 0);
    EXPECT_EQ(Draw("HELLO", 10, 10, 0).changed(), 0);
}

// "." sets one pixel: the middle column of its bottom row, so each character drawn is one pixel.
TEST(DrawText, DrawsOnlyTheFirst255Characters) {
    const Drawn d = Draw(std::string(300, '.'), 0, 100, 1);
    EXPECT_EQ(d.changed(), 255);
    // Character 254 is the last one: its dot lies 4 x 254 + 1 bytes on in the bottom glyph row.
    const uint32_t last = 104 * 320 + 4 * 254 + 1;
    EXPECT_EQ(d.after[last], 12);
    EXPECT_EQ(d.after[last + 4], kBackground);
}

TEST(DrawText, CodeZeroEndsTheText) {
    const Drawn full = Draw("AB", 20, 30, 2);
    const Drawn cut = Draw(std::string("AB\0CD", 5), 20, 30, 2);
    EXPECT_GT(full.changed(), 0);
    EXPECT_EQ(cut.after, full.after);
}

// A text of n characters at (x, y) with scale s lies within x .. x + 4ns - 1, y .. y + 4, and
// reaches into its last cell.
TEST(DrawText, StaysInsideItsBoxOnAnySurface) {
    for (uint16_t scale : {1, 2, 3}) {
        const Drawn d = Draw("W8M", 50, 60, scale, state::segments::kBackBuffer);
        const int right = 50 + 4 * 3 * scale - 1;
        bool in_last_cell = false;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                if (d.after[y * 320 + x] == kBackground) continue;
                EXPECT_TRUE(x >= 50 && x <= right && y >= 60 && y <= 64)
                    << "scale " << scale << " pixel " << x << "," << y;
                in_last_cell |= x >= right - 4 * scale + 1;
            }
        EXPECT_TRUE(in_last_cell) << "scale " << scale;
    }
}

TEST(DrawText, SameColourTwiceChangesNothingAndBackgroundErases) {
    pc::Pc pc;
    testing::WriteSurface(pc, kScreen, Surface(64000, kBackground));
    const Surface blank = ReadSurface(pc, kScreen);
    DrawText(pc, "STATUS 0123", 59, 111, 12, 1, kScreen);
    const Surface once = ReadSurface(pc, kScreen);
    ASSERT_NE(once, blank);
    DrawText(pc, "STATUS 0123", 59, 111, 12, 1, kScreen);
    EXPECT_EQ(ReadSurface(pc, kScreen), once);
    DrawText(pc, "STATUS 0123", 59, 111, kBackground, 1, kScreen);
    EXPECT_EQ(ReadSurface(pc, kScreen), blank);
}

}  // namespace
}  // namespace voxar::ui

#include "host/sdl/picture_fit.h"

#include <gtest/gtest.h>

namespace voxar::host::sdl {
namespace {

struct FitCase {
    int width, height;
    bool square;
    PictureFit expected;
};

TEST(PictureFit, WholeScalesThenLetterboxedSharpFit) {
    const FitCase cases[] = {
        // The default window: 4:3 at 3 x 3.6, so rows go through the linear step from 3 x 3.
        {960, 720, false, {{0, 0, 960, 720}, 3, 3}},
        // Square pixels at an exact multiple: nothing but whole-number blocks.
        {960, 600, true, {{0, 0, 960, 600}, 3, 3}},
        {640, 400, true, {{0, 0, 640, 400}, 2, 2}},
        // Wider than 4:3: black bars left and right, centred.
        {1920, 1080, false, {{240, 0, 1440, 1080}, 4, 5}},
        // Taller: bars above and below.
        {1280, 1024, false, {{0, 32, 1280, 960}, 4, 4}},
        // Smaller than the picture: never a factor below one.
        {200, 150, false, {{0, 0, 200, 150}, 1, 1}},
        {1, 1, true, {{0, 0, 1, 1}, 1, 1}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << (c.square ? " square" : ""));
        EXPECT_EQ(FitPicture(c.width, c.height, c.square), c.expected);
    }
}

TEST(PictureFit, WindowSizesAreWholeMultiples) {
    EXPECT_EQ(WindowSizeForScale(3, false), (PixelRect{0, 0, 960, 720}));
    EXPECT_EQ(WindowSizeForScale(2, true), (PixelRect{0, 0, 640, 400}));
}

TEST(PictureFit, PointerMapsThroughScaleAndLetterboxToTheDriverRange) {
    PictureFit fit = FitPicture(1920, 1080, false);  // picture at x 240..1679
    struct Case {
        double x, y;
        int driver_x, driver_y;
    } cases[] = {
        {240, 0, 0, 0},              // top left pixel of the picture
        {1679.9, 1079.9, 639, 399},  // bottom right
        {960, 540, 320, 200},        // centre
        {100, 500, 0, 185},          // in the left bar: held at the edge
        {1900, -5, 639, 0},          // right bar and above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        DriverPoint p = ToDriver(fit, c.x, c.y);
        EXPECT_EQ(p.x, c.driver_x);
        EXPECT_EQ(p.y, c.driver_y);
    }
    // Square pixels at scale 3: the middle of screen pixel (X, Y) is driver (2X + 1, 2Y + 1).
    PictureFit exact = FitPicture(960, 600, true);
    DriverPoint p = ToDriver(exact, 110 * 3 + 1.5, 4 * 3 + 1.5);
    EXPECT_EQ(p.x / 2, 110);
    EXPECT_EQ(p.y / 2, 4);
}

}  // namespace
}  // namespace voxar::host::sdl

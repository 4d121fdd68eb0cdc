// Screen captures read back with libpng: format, pixels, palette, and nothing that varies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/png_writer.h"
#include "test_files.h"

namespace voxar::host {
namespace {

TEST(PngWriter, WritesAnIndexedPictureOfTheScreenBytesAndTheDac) {
    testing::ScratchFolder folder;
    std::vector<uint8_t> screen(320 * 200);
    // Adding the row number makes each row different. A row starts 7 * 320 + 1 = 2241 further on,
    // which is 193 modulo 256, and no two of the 200 rows begin alike. Without it the picture
    // would repeat every 4 rows and could hide swapped rows.
    for (size_t i = 0; i < screen.size(); ++i)
        screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
    pc::Vga::Palette palette{};
    // Steps of 5 modulo 64 visit all 64 DAC levels and give each colour three different
    // components, 0, 5, 10 for the first, so a swapped channel shows.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint8_t>((i * 5) % 64);

    std::string error;
    ASSERT_TRUE(WriteIndexedPng(folder.file("a.png"), screen, 320, 200, palette, error)) << error;
    auto png = testing::ReadPng(folder.file("a.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 320u);
    EXPECT_EQ(png->height, 200u);
    EXPECT_EQ(png->bit_depth, 8);
    EXPECT_EQ(png->color_type, 3);  // palette
    EXPECT_EQ(png->pixels, screen);
    ASSERT_EQ(png->palette.size(), 768u);
    for (size_t i = 0; i < palette.size(); ++i) {
        // Worked out in floating point and rounded to nearest: 5 gives 20.24, so 20.
        auto expected = static_cast<uint8_t>(std::lround(palette[i] * 255.0 / 63.0));
        ASSERT_EQ(png->palette[i], expected) << "component " << i;
    }
    // Header, palette, pixels, end: no time stamp or text that could differ between runs.
    ASSERT_GE(png->chunks.size(), 4u);
    EXPECT_EQ(png->chunks.front(), "IHDR");
    EXPECT_EQ(png->chunks[1], "PLTE");
    EXPECT_EQ(png->chunks.back(), "IEND");
    // The pixel data may be split over several chunks, so their number is left open.
    for (size_t i = 2; i + 1 < png->chunks.size(); ++i)
        EXPECT_EQ(png->chunks[i], "IDAT");

    ASSERT_TRUE(WriteIndexedPng(folder.file("b.png"), screen, 320, 200, palette, error));
    EXPECT_EQ(testing::ReadFile(folder.file("a.png")), testing::ReadFile(folder.file("b.png")));
}

TEST(PngWriter, DacComponentsSpanTheFullEightBitRange) {
    // Multiplying by 4 would be too dark at the top, turning 63 into 252 and 62 into 248.
    EXPECT_EQ(DacTo8Bit(0), 0);
    EXPECT_EQ(DacTo8Bit(1), 4);     // 4.05
    EXPECT_EQ(DacTo8Bit(32), 130);  // 129.52
    EXPECT_EQ(DacTo8Bit(62), 251);  // 250.95
    EXPECT_EQ(DacTo8Bit(63), 255);
}

TEST(PngWriter, AFileThatCannotBeWrittenIsReported) {
    testing::ScratchFolder folder;
    std::vector<uint8_t> screen(320 * 200);
    pc::Vga::Palette palette{};
    std::string error;
    // The parent folder does not exist and is not created for the caller.
    EXPECT_FALSE(WriteIndexedPng(folder.file("missing/a.png"), screen, 320, 200, palette, error));
    EXPECT_NE(error.find("missing/a.png"), std::string::npos);
    // Emptied so that the last check can only be met by the second call.
    error.clear();
    // Offers 100 bytes where 320 * 200 = 64000 are needed.
    EXPECT_FALSE(WriteIndexedPng(folder.file("short.png"), std::span(screen).first(100), 320, 200,
                                 palette, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace voxar::host

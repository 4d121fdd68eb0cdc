// The generator's run coder and block writer on pixel patterns chosen for the edges of the
// coding: runs and literal groups at their limit of 128 and just past it, and short runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picta.h"
#include "picture_test_support.h"

namespace voxar::artwork {
namespace {

using ui::testing::DecodeRuns;

std::vector<uint8_t> Repeat(size_t count, uint8_t value) {
    return std::vector<uint8_t>(count, value);
}

std::vector<uint8_t> Distinct(size_t count) {
    std::vector<uint8_t> pixels(count);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + 1);
    return pixels;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Every run the coder writes lies within the pixels: decoding exactly the pixel count consumes
// every coded byte and gives the pixels back.
TEST(RunCoding, RoundTripsAtTheLimitsOfRunsAndGroups) {
    const struct {
        const char* name;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"one pixel", {9}},
        {"two equal", Repeat(2, 4)},
        {"three equal", Repeat(3, 4)},
        {"run of 128", Repeat(128, 5)},
        {"run of 129", Repeat(129, 5)},
        {"run of 259", Repeat(259, 0)},
        {"group of 128", Distinct(128)},
        {"group of 129", Distinct(129)},
        {"group of 300", Distinct(300)},
        {"pairs inside a group", {1, 2, 2, 3, 4, 4, 5}},
        {"group, run, group", Join({Distinct(5), Repeat(40, 200), Distinct(3)})},
        {"run at the very end", Join({Distinct(127), Repeat(3, 0xFF)})},
        {"whole picture of one colour", Repeat(64000, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> coded = EncodeRuns(c.pixels);
        const ui::testing::Decoded decoded = DecodeRuns(coded, c.pixels.size());
        EXPECT_EQ(decoded.pixels, c.pixels);
        EXPECT_EQ(decoded.consumed, coded.size());
    }
}

TEST(RunCoding, UsesRepeatsForRunsAndKeepsShortPairsLiteral) {
    // 128 equal pixels are one repeat; 129 a repeat of 128 and a group of one.
    EXPECT_EQ(EncodeRuns(Repeat(128, 5)), (std::vector<uint8_t>{0x7F, 5}));
    EXPECT_EQ(EncodeRuns(Repeat(129, 5)), (std::vector<uint8_t>{0x7F, 5, 0x80, 5}));
    // A pair does not pay for breaking a group: 1 2 2 3 stays one group of four.
    EXPECT_EQ(EncodeRuns(std::vector<uint8_t>{1, 2, 2, 3}),
              (std::vector<uint8_t>{0x83, 1, 2, 2, 3}));
    // 128 distinct pixels fill one group exactly (control FFh).
    EXPECT_EQ(EncodeRuns(Distinct(128)).front(), 0xFF);
    EXPECT_EQ(EncodeRuns(Distinct(128)).size(), 129u);
}

TEST(PictaBlock, HeaderCountsTheTail) {
    std::array<uint8_t, kPictaPaletteBytes> palette{};
    const std::vector<uint8_t> block = EncodePicta(Repeat(64000, 2), palette);
    // 64000 / 128 = 500 repeats of two bytes, then the 11 tail characters: 3F3h bytes.
    ASSERT_EQ(block.size(), kPictaHeaderBytes + kPictaPaletteBytes + 1000 + 11);
    EXPECT_EQ(std::string(block.begin(), block.begin() + kPictaHeaderBytes),
              "PICTA 013F*00C7 00FF FC 000003F3" + std::string(17, ' ') + "\x1A");
    EXPECT_EQ(std::string(block.end() - 11, block.end()), "[ZEPHYRINE]");
}

// The loader reads at most 65534 coded bytes. Noise is the worst a picture can do: one group byte
// per 128 pixels on top of the pixels, which still leaves room for the tail.
TEST(PictaBlock, EvenNoiseFitsTheLoaderBuffer) {
    std::vector<uint8_t> noise(64000);
    uint32_t state = 1;
    for (uint8_t& pixel : noise) {
        state = state * 1103515245u + 12345u;
        pixel = static_cast<uint8_t>(state >> 16);
    }
    const std::vector<uint8_t> coded = EncodeRuns(noise);
    EXPECT_LE(coded.size(), 64000u + 500u);
    EXPECT_LE(coded.size() + kPictaTail.size(), kPictaMaxDataBytes);
    EXPECT_EQ(DecodeRuns(coded, noise.size()).pixels, noise);
}

}  // namespace
}  // namespace voxar::artwork

// The embedded program image: the DOS stub, the two PICTA blocks and the checksum, read the way
// the picture loader reads the file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "machine/unpack_runs.h"
#include "pc/pc.h"
#include "picture_test_support.h"
#include "pictures.h"
#include "ui/program_image/program_image.h"

namespace voxar::ui {
namespace {

using testing::Block;
using testing::BlockAt;
using testing::DecodeRuns;
using testing::kHeaderBytes;
using testing::kPaletteBytes;
using testing::kPixelCount;

constexpr std::string_view kTail = "[ZEPHYRINE]";

std::string Text(std::span<const uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

unsigned Word(std::span<const uint8_t> bytes, size_t at) {
    return bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
}

struct Blocks {
    Block main;
    Block widget;
};

Blocks FindBlocks() {
    const std::span<const uint8_t> image = ProgramImage();
    Blocks blocks;
    blocks.main = BlockAt(image, kPictureOffset);
    blocks.widget = BlockAt(image, kPictureOffset + blocks.main.bytes.size());
    return blocks;
}

TEST(ProgramImage, IsAStubFollowedByExactlyTwoPictureBlocks) {
    const std::span<const uint8_t> image = ProgramImage();
    ASSERT_GT(image.size(), kPictureOffset);
    // An MZ executable whose load image ends where the pictures begin: DOS does not load them.
    EXPECT_EQ(Text(image.first(2)), "MZ");
    const unsigned pages = Word(image, 4);
    const unsigned last_page = Word(image, 2);
    EXPECT_EQ(pages * 512 - (last_page == 0 ? 0 : 512 - last_page), kPictureOffset);
    EXPECT_LE(Word(image, 8) * 16u, kPictureOffset);

    const Blocks blocks = FindBlocks();
    ASSERT_FALSE(blocks.main.bytes.empty());
    ASSERT_FALSE(blocks.widget.bytes.empty());
    EXPECT_EQ(kPictureOffset + blocks.main.bytes.size() + blocks.widget.bytes.size(), image.size());
}

// Start-up compares the CRC-32 of everything after the stub with the checksum built in.
TEST(ProgramImage, ChecksumCoversThePictureBlocks) {
    const std::span<const uint8_t> pictures = ProgramImage().subspan(kPictureOffset);
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), pictures.data(), static_cast<uInt>(pictures.size()));
    EXPECT_EQ(ProgramImageChecksum(), static_cast<uint32_t>(crc));
}

TEST(PictureBlocks, FollowTheHeaderLayout) {
    const Blocks blocks = FindBlocks();
    for (const Block* block : {&blocks.main, &blocks.widget}) {
        SCOPED_TRACE(block == &blocks.main ? "main" : "widget");
        ASSERT_FALSE(block->bytes.empty());
        const std::string header = Text(block->header());
        EXPECT_EQ(header.substr(0, 24), "PICTA 013F*00C7 00FF FC ");
        EXPECT_EQ(header.substr(32, 17), std::string(17, ' '));
        EXPECT_EQ(header[49], '\x1A');
        // The loader keeps the low 16 bits of the length and reads into a 64 KB buffer.
        EXPECT_LE(block->dataLength, 65534u);
    }
}

TEST(PictureBlocks, LengthCountsTheRunsAndTheTail) {
    const Blocks blocks = FindBlocks();
    for (const Block* block : {&blocks.main, &blocks.widget}) {
        SCOPED_TRACE(block == &blocks.main ? "main" : "widget");
        const std::span<const uint8_t> data = block->data();
        ASSERT_GT(data.size(), kTail.size());
        const testing::Decoded decoded = DecodeRuns(data, kPixelCount);
        // Exactly 64000 pixels, complete just before the tail: the tail is never decoded.
        EXPECT_EQ(decoded.pixels.size(), kPixelCount);
        EXPECT_EQ(decoded.consumed, data.size() - kTail.size());
        EXPECT_EQ(Text(data.last(kTail.size())), kTail);
    }
}

TEST(PictureBlocks, BothCarryTheSamePalette) {
    const Blocks blocks = FindBlocks();
    EXPECT_EQ(Text(blocks.main.palette()), Text(blocks.widget.palette()));
    EXPECT_EQ(blocks.main.palette().size(), kPaletteBytes);
}

// The program's own decoder, on the machine, turns the embedded data into the pictures the
// generator drew: the image is neither stale nor coded differently from what the loader reads.
TEST(PictureBlocks, TheMachineDecoderGivesTheDrawnPictures) {
    const Blocks blocks = FindBlocks();
    const artwork::Canvas drawn[] = {artwork::DrawMainPicture(), artwork::DrawWidgetPicture()};
    const Block* coded[] = {&blocks.main, &blocks.widget};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "main" : "widget");
        pc::Pc pc;
        constexpr uint16_t kCodedSegment = 0x2000;
        constexpr uint16_t kPictureSegment = 0x3000;
        const std::span<const uint8_t> data = coded[i]->data();
        std::span<uint8_t> memory =
            pc.memory().view(kCodedSegment * 16u, static_cast<uint32_t>(data.size()));
        std::copy(data.begin(), data.end(), memory.begin());
        uint16_t source = 0;
        uint16_t destination = 0;
        machine::UnpackRuns(pc, kCodedSegment, source, kPictureSegment, destination,
                            static_cast<uint16_t>(kPixelCount));
        EXPECT_EQ(destination, kPixelCount);
        EXPECT_EQ(source, data.size() - kTail.size());
        const std::span<const uint8_t> picture =
            pc.memory().view(kPictureSegment * 16u, static_cast<uint32_t>(kPixelCount));
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), drawn[i].pixels().begin()));
    }
}

}  // namespace
}  // namespace voxar::ui

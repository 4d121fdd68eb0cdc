// The picture loader on a small program image built here: two PICTA pictures after a stub.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "toolkit_test_support.h"
#include "ui/pictures.h"

namespace voxar::ui {
namespace {

using testing::Palette8;
using testing::ReadSurface;
using testing::Surface;

constexpr uint32_t kOffset = 700;  // any stub length: the loader is told where the pictures are
// Fill value for the target segments before a load: a byte that still holds it past the end of a
// picture was not written.
constexpr uint8_t kUntouched = 0xEE;

// Each byte is its index times 37 plus seed, modulo 256. The seeds 3 and 101 lie 98 apart, so the
// two palettes differ at every byte, even after the cut to six bits, and a DAC filled from the
// wrong one cannot match.
Palette8 MakePalette(unsigned seed) {
    Palette8 p;
    for (unsigned i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>(i * 37 + seed);
    return p;
}

// Stripes and noise, so that both kinds of run occur.
std::vector<uint8_t> MakePixels(unsigned seed, size_t count = 64000) {
    std::vector<uint8_t> px(count);
    // With the seeds 5 and 11, rows 0, 3, 6 and so on change value at least every second pixel,
    // too soon for a repeat run of three. The two rows after each hold one value for 320 pixels:
    // with seed 5, row 1 is all 6 and row 2 all 7.
    for (size_t i = 0; i < count; ++i)
        px[i] = (i / 320) % 3 == 0 ? static_cast<uint8_t>(i * seed / 7 % 251)
                                   : static_cast<uint8_t>((i / 320 + seed) % 16);
    return px;
}

class PicturesTest : public ::testing::Test {
  protected:
    // Builds the machine around a program image that holds blocks, then lets Prepare do the
    // loading.
    void Load(const std::vector<std::vector<uint8_t>>& blocks, bool trace = false) {
        pc_ =
            std::make_unique<pc::Pc>(testing::ImageConfig(testing::ProgramImage(kOffset, blocks)));
        Prepare(trace);
    }
    // Needs pc_ to be set: Load does that, and a test with a machine of its own does it before
    // calling here.
    void Prepare(bool trace) {
        testing::InstallErrorReport(state_);
        // The full 64 KB of each segment is filled, more than the 64000 bytes of a picture, so
        // that writes past its end can be seen.
        for (uint16_t segment :
             {state_.MainPictureSegment, state_.WidgetPictureSegment, state_.BackBufferSegment})
            for (uint32_t i = 0; i < 0x10000; ++i)
                pc_->memory().write8(pc::Memory::linear(segment, 0) + i, kUntouched);
        // The traces must be in place before LoadPictures runs, or its calls would be missed. Both
        // append to calls_, which keeps the order across the two interrupts.
        if (trace) {
            testing::TraceInterrupt(*pc_, calls_, 0x21);
            testing::TraceInterrupt(*pc_, calls_, 0x33);
        }
        LoadPictures(*pc_, state_, kOffset);
    }
    // Also reaches the offsets from 64000 on, which ReadSurface leaves out.
    uint8_t At(uint16_t segment, uint32_t i) const {
        return pc_->memory().read8(pc::Memory::linear(segment, 0) + i);
    }

    std::unique_ptr<pc::Pc> pc_;
    state::AppState state_;
    std::vector<testing::InterruptCall> calls_;
    const Palette8 main_palette_ = MakePalette(3);
    const Palette8 widget_palette_ = MakePalette(101);
    const std::vector<uint8_t> main_pixels_ = MakePixels(5);
    const std::vector<uint8_t> widget_pixels_ = MakePixels(11);
};

TEST_F(PicturesTest, DecodesBothPicturesWithTheMainPalette) {
    Load({testing::PictureBlock(main_palette_, testing::EncodeRuns(main_pixels_)),
          testing::PictureBlock(widget_palette_, testing::EncodeRuns(widget_pixels_))});
    // Still empty means that no error was reported, since the installed report writes its message
    // here.
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(ReadSurface(*pc_, state_.MainPictureSegment), main_pixels_);
    EXPECT_EQ(ReadSurface(*pc_, state_.WidgetPictureSegment), widget_pixels_);
    const pc::Vga::Palette& dac = pc_->vga().palette();
    for (size_t entry = 0; entry < 256; ++entry)
        for (size_t c = 0; c < 3; ++c) {
            // The VGA DAC holds six bits per component, so the low two bits are dropped: entry 0
            // is 3, 40, 77 in the palette and 0, 10, 19 in the DAC.
            const auto six_bits = static_cast<uint8_t>(main_palette_[3 * entry + c] >> 2);
            ASSERT_EQ(dac[3 * entry + c], six_bits) << "entry " << entry << " component " << c;
            ASSERT_EQ(state_.PaletteShadow[PaletteShadowIndex(entry, c)], six_bits)
                << "entry " << entry << " component " << c;
        }
    EXPECT_EQ(state_.MousePresent, 1);
}

// The order of the DOS and mouse calls and the byte counts of the reads: the mouse is reset
// after the seek and before the first read; the length field's low 16 bits are the count.
TEST_F(PicturesTest, ReadsInItsOrderWithTheMouseResetBetweenSeekAndRead) {
    const std::vector<uint8_t> main_coded = testing::EncodeRuns(main_pixels_);
    const std::vector<uint8_t> widget_coded = testing::EncodeRuns(widget_pixels_);
    Load({testing::PictureBlock(main_palette_, main_coded, 0x10000),
          testing::PictureBlock(widget_palette_, widget_coded, 0x30000)},
         true);
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(ReadSurface(*pc_, state_.MainPictureSegment), main_pixels_);
    EXPECT_EQ(ReadSurface(*pc_, state_.WidgetPictureSegment), widget_pixels_);

    std::vector<std::string> order;
    std::vector<uint16_t> read_counts;
    for (const auto& call : calls_) {
        // AH = 3Fh is the DOS read, with its byte count in CX. Reads in a row become a single
        // "read" in order, while read_counts keeps each count.
        if (call.number == 0x21 && call.ax >> 8 == 0x3F) {
            read_counts.push_back(call.cx);
            if (order.back() != "read") order.push_back("read");
            continue;
        }
        char name[16];
        std::snprintf(name, sizeof name, "%02X:%04X", call.number, call.ax);
        order.push_back(name);
        if (call.number == 0x21 && call.ax == 0x4200) {
            // DOS takes the seek position in CX:DX; 700 arrives as CX = 0, DX = 700.
            EXPECT_EQ(uint32_t{call.cx} << 16 | call.dx, kOffset);
        }
    }
    // In turn: get the PSP, open, seek from the start of the file, reset the mouse, set its
    // horizontal and vertical range, read, close.
    const std::vector<std::string> expected_order = {"21:6200", "21:3D42", "21:4200", "33:0000",
                                                     "33:0007", "33:0008", "read",    "21:3E00"};
    EXPECT_EQ(order, expected_order);

    std::vector<uint16_t> expected_counts;
    for (size_t length : {main_coded.size() + 11, widget_coded.size() + 11}) {
        // 24 + 8 + 18 bytes make up the 50-byte header, its eight length digits read singly. The
        // 768 palette bytes are also read one by one, then the coded data and its 11 trailer bytes
        // in one call.
        expected_counts.push_back(24);
        expected_counts.insert(expected_counts.end(), 8, 1);
        expected_counts.push_back(18);
        expected_counts.insert(expected_counts.end(), 768, 1);
        expected_counts.push_back(static_cast<uint16_t>(length));
    }
    EXPECT_EQ(read_counts, expected_counts);
}

TEST_F(PicturesTest, ARunPastTheLastPixelIsWrittenWholeAndTheTrailerSkipped) {
    // 63900 pixels, then one repeat run of 128 that ends 28 pixels past pixel 64000.
    std::vector<uint8_t> coded = testing::EncodeRuns(MakePixels(5, 63900));
    // 7Fh is the largest repeat control and stands for 7Fh + 1 = 128 copies of the next byte, so
    // offsets 63900 to 64027 become ABh.
    coded.push_back(0x7F);
    coded.push_back(0xAB);
    Load({testing::PictureBlock(main_palette_, coded),
          testing::PictureBlock(widget_palette_, testing::EncodeRuns(widget_pixels_))});
    const std::vector<uint8_t> head = MakePixels(5, 63900);
    for (uint32_t i = 0; i < 63900; ++i)
        ASSERT_EQ(At(state_.MainPictureSegment, i), head[i]) << i;
    for (uint32_t i = 63900; i < 64028; ++i)
        EXPECT_EQ(At(state_.MainPictureSegment, i), 0xAB) << i;
    EXPECT_EQ(At(state_.MainPictureSegment, 64028), kUntouched);
    EXPECT_EQ(ReadSurface(*pc_, state_.WidgetPictureSegment), widget_pixels_)
        << "the widget picture starts right after the main block";
}

TEST_F(PicturesTest, WithoutTheFileTheErrorIsReportedAndLoadingGoesOn) {
    pc::PcConfig config;  // no program image: Z: does not exist
    config.program_path = "Z:\\VOXAR2_4.EXE";
    pc_ = std::make_unique<pc::Pc>(config);
    // Load would replace pc_ with a machine that has the image, so Prepare is called directly.
    Prepare(false);
    EXPECT_EQ(state_.StatusMessage, testing::kError53Message);
    EXPECT_EQ(state_.MousePresent, 1) << "the mouse is reset all the same";
}

}  // namespace
}  // namespace voxar::ui

// Rectangle operations of the screen and the picture buffers.
#include <gtest/gtest.h>

#include <string>

#include "machine/rectangles.h"
#include "machine_test_support.h"

namespace voxar::machine {
namespace {

using testing::Bytes;

// Checks six rectangle operations against emulated memory: grab, put, OR put, copy, fill and XOR
// fill. The fixture paints the screen with a known pattern and keeps a copy, so a test can compare
// the pixels an operation should change as well as neighbours it should leave alone. The last test
// builds its own machine and works in a plain segment, because it relies on memory that starts as
// zeros.
constexpr uint16_t kScreen = 0xA000;
constexpr uint16_t kBuffer = 0x5000;  // a packed buffer
constexpr uint16_t kPitch = 320;

// Pixel (x, y) holds 13x + 65y modulo 256, because one row down adds 320 * 13 + 1 = 4161, which is
// 65 modulo 256. Neighbours differ by 13 across and 65 down, so a result shifted by one column or
// row shows up.
struct Screen : ::testing::Test {
    Screen() {
        for (uint32_t i = 0; i < 64000; ++i)
            pc.memory().write8(pc::Memory::kScreenBase + i, static_cast<uint8_t>(i * 13 + i / 320));
        // Has to follow the loop: a snapshot taken earlier would not hold the pattern.
        original = Bytes(pc, pc::Memory::kScreenBase, 64000);
    }
    uint8_t Pixel(int x, int y) const {
        return pc.memory().read8(pc::Memory::kScreenBase + static_cast<uint32_t>(y * 320 + x));
    }
    uint8_t OriginalPixel(int x, int y) const {
        return static_cast<uint8_t>(original[static_cast<size_t>(y * 320 + x)]);
    }
    std::string ScreenBytes() const { return Bytes(pc, pc::Memory::kScreenBase, 64000); }
    pc::Pc pc;
    std::string original;
};

TEST_F(Screen, GrabPacksRowsAndPutRestoresThemExactly) {
    const uint16_t at = 60 * kPitch + 100;  // the dialog window's place
    // Rows lie 320 apart on the screen but 124 apart in the buffer, hence the index y * 124 + x
    // below.
    GrabRect(pc, kScreen, at, kBuffer, 0, 124, 81, kPitch);
    for (int y = 0; y < 81; y += 20)
        for (int x = 0; x < 124; x += 30)
            EXPECT_EQ(pc.memory().read8(kBuffer * 16u + static_cast<uint32_t>(y * 124 + x)),
                      OriginalPixel(100 + x, 60 + y));
    // Wipes the grabbed area first, otherwise a put that did nothing would pass. Its last pixel is
    // (100 + 124 - 1, 60 + 81 - 1) = (223, 140).
    FillRect(pc, kScreen, at, 124, 81, kPitch, 2);
    EXPECT_EQ(Pixel(100, 60), 2);
    EXPECT_EQ(Pixel(223, 140), 2);
    PutRect(pc, kBuffer, 0, kScreen, at, 124, 81, kPitch);
    EXPECT_EQ(ScreenBytes(), original);
    EXPECT_EQ(pc.faults().count(), 0u);
}

TEST_F(Screen, FillCoversExactlyItsRectangle) {
    // Offset 1035 is 3 * 320 + 75, so 12 by 5 pixels span x 75 to 86 and y 3 to 7. The loops reach
    // one pixel further on each side to catch a spill.
    FillRect(pc, kScreen, 1035, 12, 5, kPitch, 0x0102);  // the colour is the low byte
    for (int y = 2; y <= 8; ++y)
        for (int x = 74; x <= 87; ++x) {
            const bool inside = x >= 75 && x <= 86 && y >= 3 && y <= 7;
            EXPECT_EQ(Pixel(x, y), inside ? 2 : OriginalPixel(x, y)) << x << "," << y;
        }
}

TEST_F(Screen, CopyKeepsThePitchOnBothSides) {
    for (int i = 0; i < 64000; ++i)
        pc.memory().write8(kBuffer * 16u + static_cast<uint32_t>(i), static_cast<uint8_t>(i / 7));
    // Unlike the grab and put tests, this one treats the buffer as a 320-wide picture, so the
    // source row also advances by the pitch.
    CopyRect(pc, kBuffer, 10 * kPitch + 20, kScreen, 100 * kPitch + 200, 30, 4, kPitch);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(Pixel(200 + x, 100 + y), static_cast<uint8_t>(((10 + y) * 320 + 20 + x) / 7));
    EXPECT_EQ(Pixel(230, 100), OriginalPixel(230, 100));
    EXPECT_EQ(Pixel(200, 104), OriginalPixel(200, 104));
}

TEST_F(Screen, OrPutCombinesAndXorFillUndoesItself) {
    for (int i = 0; i < 6; ++i)
        pc.memory().write8(kBuffer * 16u + static_cast<uint32_t>(i), static_cast<uint8_t>(1 << i));
    // The source is packed three bytes per row, so each pixel receives its own bit: (0, 1) gets
    // byte 3, and 65 | 8 = 73.
    OrPutRect(pc, kBuffer, 0, kScreen, 0, 3, 2, kPitch);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(x, y), OriginalPixel(x, y) | (1 << (y * 3 + x)));
    EXPECT_EQ(Pixel(3, 0), OriginalPixel(3, 0));

    // The OR put has already changed the screen, so the XOR round trip is compared with this copy
    // and not with the fixture's.
    const std::string before = ScreenBytes();
    XorFillRect(pc, kScreen, 50 * kPitch + 50, 40, 9, kPitch, 3);
    EXPECT_EQ(Pixel(50, 50), OriginalPixel(50, 50) ^ 3);
    EXPECT_EQ(Pixel(89, 58), OriginalPixel(89, 58) ^ 3);
    EXPECT_EQ(Pixel(90, 58), OriginalPixel(90, 58));
    EXPECT_EQ(Pixel(89, 59), OriginalPixel(89, 59));
    XorFillRect(pc, kScreen, 50 * kPitch + 50, 40, 9, kPitch, 3);
    EXPECT_EQ(ScreenBytes(), before);
}

TEST_F(Screen, WidthZeroChangesNothingAndHeightZeroIsRefused) {
    const uint16_t segment = kScreen;
    GrabRect(pc, segment, 0, kBuffer, 0, 0, 5, kPitch);
    PutRect(pc, kBuffer, 0, segment, 0, 0, 5, kPitch);
    OrPutRect(pc, kBuffer, 0, segment, 0, 0, 5, kPitch);
    CopyRect(pc, kBuffer, 0, segment, 0, 0, 5, kPitch);
    FillRect(pc, segment, 0, 0, 5, kPitch, 9);
    XorFillRect(pc, segment, 0, 0, 5, kPitch, 9);
    EXPECT_EQ(ScreenBytes(), original);
    EXPECT_EQ(pc.faults().count(), 0u);

    // With no rows each of the six calls records one fault and writes nothing. The count of 0 just
    // above shows that all six come from this half.
    PutRect(pc, kBuffer, 0, segment, 0, 10, 0, kPitch);
    GrabRect(pc, segment, 0, kBuffer, 0, 10, 0, kPitch);
    OrPutRect(pc, kBuffer, 0, segment, 0, 10, 0, kPitch);
    CopyRect(pc, kBuffer, 0, segment, 0, 10, 0, kPitch);
    FillRect(pc, segment, 0, 10, 0, kPitch, 9);
    XorFillRect(pc, segment, 0, 10, 0, kPitch, 9);
    EXPECT_EQ(ScreenBytes(), original);
    EXPECT_EQ(pc.faults().count(), 6u);
    EXPECT_EQ(pc.faults().last(), static_cast<uint16_t>(pc::MachineError::kRowCountZero));
}

TEST(Rectangles, OffsetsWrapInsideTheSegment) {
    pc::Pc pc;
    const uint32_t base = 0x6000 * 16u;
    // Two rows of 8 starting 4 bytes before the segment's end: each row runs over the end.
    FillRect(pc, 0x6000, 0xFFFC, 8, 2, 0x100, 0xEE);
    EXPECT_EQ(Bytes(pc, base + 0xFFFC, 4), std::string(4, '\xEE'));
    EXPECT_EQ(Bytes(pc, base, 5), std::string(4, '\xEE') + '\0');
    EXPECT_EQ(Bytes(pc, base + 0xFC, 8), std::string(8, '\xEE'));
    // Must run before the grab below: this address is also offset 0 of segment 7000h, which the
    // grab writes.
    EXPECT_EQ(pc.memory().read8(base + 0x10000), 0);  // nothing beyond the segment
    // XOR with the fill colour turns the first row back to zeros. The second row, whose start
    // wrapped from 100FCh to 00FCh, stays filled and is the source of the next grab.
    XorFillRect(pc, 0x6000, 0xFFFC, 8, 1, 0x100, 0xEE);
    EXPECT_EQ(Bytes(pc, base + 0xFFFC, 4), std::string(4, '\0'));
    EXPECT_EQ(Bytes(pc, base, 4), std::string(4, '\0'));

    // Here the destination wraps: six bytes go to FFFAh to FFFFh and two to 0000h and 0001h.
    GrabRect(pc, 0x6000, 0xFC, 0x7000, 0xFFFA, 8, 1, 0x100);
    EXPECT_EQ(Bytes(pc, 0x7000 * 16u + 0xFFFA, 6), std::string(6, '\xEE'));
    EXPECT_EQ(Bytes(pc, 0x7000 * 16u, 3), std::string("\xEE\xEE\0", 3));
}

}  // namespace
}  // namespace voxar::machine

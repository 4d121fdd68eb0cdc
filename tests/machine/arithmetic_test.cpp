// The arithmetic rules plain C++ does not give: shift counts modulo 32, and the divide fault.
#include <gtest/gtest.h>

#include "machine/arithmetic.h"

namespace voxar::machine {
namespace {

TEST(Arithmetic, ShiftCountsAreTakenModulo32AndEmptySixteenBitValuesFrom16Up) {
    struct Case {
        uint16_t a, n, left, right;
    } cases[] = {
        {0x0001, 16, 0, 0},           {0x8001, 15, 0x8000, 0x0001}, {0x0001, 32, 0x0001, 0x0001},
        {0x00F0, 36, 0x0F00, 0x000F}, {0xFFFF, 31, 0, 0},           {0x1234, 0, 0x1234, 0x1234},
    };
    // The count is reduced first: 36 mod 32 = 4, so 00F0h becomes 0F00h to the left and 000Fh to
    // the right. A count of 31 stays 31 and pushes out all sixteen bits.
    for (const Case& c : cases) {
        EXPECT_EQ(ShiftLeft16(c.a, c.n), c.left) << c.a << " << " << c.n;
        EXPECT_EQ(ShiftRight16(c.a, c.n), c.right) << c.a << " >> " << c.n;
    }
    EXPECT_EQ(ShiftRight32(0x80000000u, 31), 1u);
    EXPECT_EQ(ShiftLeft32(1, 31), 0x80000000u);
    EXPECT_EQ(ShiftLeft32(0x12345678u, 32), 0x12345678u);  // 32 mod 32 = 0
    EXPECT_EQ(ShiftRight32(0x12345678u, 36), 0x01234567u);
}

TEST(Arithmetic, DivisionGivesQuotientAndRemainderOrIsRefused) {
    pc::Faults faults;
    Quotient16 q = DivU32By16(faults, 1000001, 1000);
    EXPECT_EQ(q.quotient, 1000);
    EXPECT_EQ(q.remainder, 1);
    // FFFFh * FFFFh = FFFE0001h, and adding the largest remainder, FFFEh, gives FFFEFFFFh. One
    // more would need the quotient 10000h.
    q = DivU32By16(faults, 0xFFFEFFFFu, 0xFFFF);  // the largest quotient that fits: FFFFh
    EXPECT_EQ(q.quotient, 0xFFFF);
    EXPECT_EQ(q.remainder, 0xFFFE);
    EXPECT_EQ(faults.count(), 0u);

    // One division by zero, then two whose quotient is exactly 10000h, the first value too large
    // for 16 bits.
    struct Refused {
        uint32_t a;
        uint16_t b;
    } refused[] = {{5, 0}, {0x10000, 1}, {0xFFFF0000u, 0xFFFF}};
    for (const Refused& r : refused) {
        q = DivU32By16(faults, r.a, r.b);
        EXPECT_EQ(q.quotient, 0) << r.a << " / " << r.b;
        EXPECT_EQ(q.remainder, 0) << r.a << " / " << r.b;
    }
    // The accepted divisions left the count at 0, so 3 means one fault for each refusal.
    EXPECT_EQ(faults.count(), 3u);
    EXPECT_EQ(faults.last(), static_cast<uint16_t>(pc::MachineError::kDivideOutOfRange));
}

}  // namespace
}  // namespace voxar::machine

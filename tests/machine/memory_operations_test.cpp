// Flat (linear, 32-bit) and far (segment:offset) memory operations: element order of copies,
// widths, 16-bit offset wrap, segment limits before flat real mode, range faults, row operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "machine/far_memory.h"
#include "machine/flat_memory.h"
#include "machine/flat_mode.h"
#include "machine_test_support.h"

namespace voxar::machine {
namespace {

using testing::Bytes;
using testing::Poke;

constexpr uint32_t kExtended = pc::Memory::kExtendedBase;
constexpr uint16_t kSegment = 0x2000;

struct FlatMachine : ::testing::Test {
    FlatMachine() { EnterFlatMode(pc); }
    pc::Pc pc;
};

// The same copy through both address forms and all three widths.
using CopyFunction = std::function<void(pc::Pc&, uint32_t source, uint32_t destination,
                                        unsigned width, uint16_t count)>;

void FlatCopy(pc::Pc& pc, uint32_t source, uint32_t destination, unsigned width, uint16_t count) {
    if (width == 1) FlatCopyBytes(pc, source, destination, count);
    if (width == 2) FlatCopyWords(pc, source, destination, count);
    if (width == 4) FlatCopyDwords(pc, source, destination, count);
}

// Far addresses inside one segment given as linear addresses of that segment.
void FarCopy(pc::Pc& pc, uint32_t source, uint32_t destination, unsigned width, uint16_t count) {
    auto offset = [](uint32_t linear) { return static_cast<uint16_t>(linear - kSegment * 16u); };
    if (width == 1)
        FarCopyBytes(pc, kSegment, offset(source), kSegment, offset(destination), count);
    if (width == 2)
        FarCopyWords(pc, kSegment, offset(source), kSegment, offset(destination), count);
    if (width == 4)
        FarCopyDwords(pc, kSegment, offset(source), kSegment, offset(destination), count);
}

struct OverlapCase {
    unsigned width;
    int distance;  // destination - source, in bytes
    uint16_t count;
    const char* after;  // the 16-byte window, the source at its fifth byte
};

// A copy runs upward element by element, each element read before it is written: a destination
// above the source inside the range repeats the leading bytes, one below it moves them.
constexpr OverlapCase kOverlapCases[] = {
    {1, 1, 4, "abcdeeeeejklmnop"},  {1, -1, 4, "abcefghhijklmnop"}, {1, 2, 5, "abcdefefefelmnop"},
    {1, 0, 3, "abcdefghijklmnop"},  {2, 1, 3, "abcdeeffhhjlmnop"},  {2, 2, 3, "abcdefefefefmnop"},
    {2, -1, 3, "abcefghijjklmnop"}, {4, 1, 2, "abcdeefghhjklnop"},  {4, 3, 2, "abcdefgefghfghlp"},
    {4, 4, 2, "abcdefghefghefgh"},  {4, -2, 2, "abefghijklklmnop"}, {2, 3, 0, "abcdefghijklmnop"},
};

TEST_F(FlatMachine, CopiesRunUpwardElementByElementInBothAddressForms) {
    struct Form {
        const char* name;
        CopyFunction copy;
        uint32_t window;
    } forms[] = {{"flat", FlatCopy, kExtended + 0x100}, {"far", FarCopy, kSegment * 16u + 0x100}};
    for (const Form& form : forms) {
        for (const OverlapCase& c : kOverlapCases) {
            Poke(pc, form.window, "abcdefghijklmnop");
            const uint32_t source = form.window + 4;
            form.copy(pc, source, static_cast<uint32_t>(source + c.distance), c.width, c.count);
            EXPECT_EQ(Bytes(pc, form.window, 16), c.after)
                << form.name << " width " << c.width << " distance " << c.distance << " count "
                << c.count;
        }
    }
    EXPECT_EQ(pc.faults().count(), 0u);
}

TEST_F(FlatMachine, SingleAccessesTakeTheirWidthLeastSignificantByteFirst) {
    FlatWriteByte(pc, kExtended, 0x1234);
    EXPECT_EQ(pc.memory().read8(kExtended), 0x34);
    EXPECT_EQ(pc.memory().read8(kExtended + 1), 0x00);  // only one byte stored
    pc.memory().write8(kExtended + 2, 0xFF);
    EXPECT_EQ(FlatReadByte(pc, kExtended + 2), 0x00FF);

    FlatWriteDword(pc, kExtended + 8, 0x11223344);
    EXPECT_EQ(Bytes(pc, kExtended + 8, 4), "\x44\x33\x22\x11");
    EXPECT_EQ(FlatReadWord(pc, kExtended + 9), 0x2233);
    EXPECT_EQ(FlatReadDword(pc, kExtended + 8), 0x11223344u);
    FlatWriteWord(pc, kExtended + 20, 0xBEEF);
    EXPECT_EQ(Bytes(pc, kExtended + 20, 2), "\xEF\xBE");
}

TEST_F(FlatMachine, FillsStoreTheirElementCountTimes) {
    Poke(pc, kExtended, std::string(16, '.'));
    FlatFillDwords(pc, kExtended, 0x64636261, 2);  // "abcd" twice
    EXPECT_EQ(Bytes(pc, kExtended, 10), "abcdabcd..");
    FlatFillWords(pc, kExtended, 0x7978, 3);
    EXPECT_EQ(Bytes(pc, kExtended, 10), "xyxyxycd..");
    FlatFillBytes(pc, kExtended + 1, 0x1241, 2);  // low 8 bits: 'A'
    EXPECT_EQ(Bytes(pc, kExtended, 10), "xAAyxycd..");
    FlatFillDwords(pc, kExtended, 0, 0);
    FlatCopyBytes(pc, kExtended + 4, kExtended, 0);
    EXPECT_EQ(Bytes(pc, kExtended, 10), "xAAyxycd..");
    EXPECT_EQ(pc.faults().count(), 0u);
}

TEST(FlatMemory, OffsetsAboveFFFFhFaultUntilFlatModeRaisesTheLimits) {
    pc::Pc pc;
    pc.memory().write8(kExtended, 0x5A);
    EXPECT_EQ(FlatReadByte(pc, kExtended), 0);
    EXPECT_EQ(pc.faults().last(), static_cast<uint16_t>(pc::MachineError::kSegmentLimit));
    FlatWriteByte(pc, kExtended, 1);
    FlatFillDwords(pc, kExtended, 0x01010101, 4);
    FlatCopyBytes(pc, 0x100, kExtended, 1);
    EXPECT_EQ(pc.memory().read8(kExtended), 0x5A);
    EXPECT_EQ(pc.faults().count(), 4u);

    // The last byte decides: a word at FFFFh crosses the limit, a byte there does not.
    pc.memory().write8(0xFFFF, 0x77);
    EXPECT_EQ(FlatReadByte(pc, 0xFFFF), 0x77);
    EXPECT_EQ(FlatReadWord(pc, 0xFFFF), 0);
    EXPECT_EQ(pc.faults().count(), 5u);
    FlatCopyBytes(pc, 0xFFF0, 0x8000, 0x11);  // the source's last byte is at 10000h
    EXPECT_EQ(pc.faults().count(), 6u);
    EXPECT_EQ(pc.memory().read8(0x8000), 0);

    EnterFlatMode(pc);
    EXPECT_EQ(FlatReadByte(pc, kExtended), 0x5A);
    EXPECT_EQ(pc.faults().count(), 6u);
}

TEST_F(FlatMachine, RangesOutsideMemoryAreOneFaultAndDoNothing) {
    const uint32_t end = pc.memory().size();
    EXPECT_EQ(FlatReadDword(pc, end - 2), 0u);
    EXPECT_EQ(pc.faults().last(), static_cast<uint16_t>(pc::MachineError::kMemoryOutOfRange));
    Poke(pc, end - 4, "wxyz");
    FlatCopyBytes(pc, end - 4, end - 2, 4);  // the destination's end lies outside
    EXPECT_EQ(Bytes(pc, end - 4, 4), "wxyz");
    FlatFillDwords(pc, 0xFFFFFFFC, 0, 2);  // past 4 GB
    EXPECT_EQ(pc.faults().count(), 3u);
}

struct RowCase {
    const char* name;
    void (*operation)(pc::Machine&, FlatAddress, FlatAddress, uint32_t, uint32_t, uint32_t);
    const char* destination;  // 12 bytes after the call
};

// Source "ABCDEFGHIJKL" over a destination of dots; 2 rows of 3 bytes, pitch 5.
constexpr RowCase kRowCases[] = {
    {"gather", FlatGatherRows, "ABCFGH......"},    // source steps 5, destination 3
    {"scatter", FlatScatterRows, "ABC..DEF...."},  // source steps 3, destination 5
    {"copy", FlatCopyRows, "ABC..FGH...."},        // both step 5
};

TEST(FlatMemory, RowOperationsStepSourceAndDestinationByTheirOwnWidth) {
    for (const RowCase& c : kRowCases) {
        pc::Pc pc;
        EnterFlatMode(pc);
        Poke(pc, kExtended, "ABCDEFGHIJKL");
        Poke(pc, kExtended + 0x40, "............");
        c.operation(pc, kExtended, kExtended + 0x40, 3, 2, 5);
        EXPECT_EQ(Bytes(pc, kExtended + 0x40, 12), c.destination) << c.name;

        c.operation(pc, kExtended, kExtended + 0x40, 0, 2, 5);  // rowLength 0: nothing
        EXPECT_EQ(Bytes(pc, kExtended + 0x40, 12), c.destination) << c.name;
        EXPECT_EQ(pc.faults().count(), 0u) << c.name;

        c.operation(pc, kExtended, kExtended + 0x50, 3, 0, 5);  // zero rows: refused
        EXPECT_EQ(pc.faults().count(), 1u) << c.name;
        EXPECT_EQ(pc.faults().last(), static_cast<uint16_t>(pc::MachineError::kRowCountZero));
        EXPECT_EQ(Bytes(pc, kExtended + 0x50, 3), std::string(3, '\0')) << c.name;
    }
}

TEST(FarMemory, OffsetsWrapInsideTheSegment) {
    pc::Pc pc;
    const uint32_t base = kSegment * 16u;
    FarWriteWord(pc, kSegment, 0xFFFF, 0xBBAA);
    EXPECT_EQ(pc.memory().read8(base + 0xFFFF), 0xAA);
    EXPECT_EQ(pc.memory().read8(base), 0xBB);
    EXPECT_EQ(pc.memory().read8(base + 0x10000), 0x00);  // the next segment is untouched
    EXPECT_EQ(FarReadWord(pc, kSegment, 0xFFFF), 0xBBAA);
    FarWriteDword(pc, kSegment, 0xFFFE, 0x44332211);
    EXPECT_EQ(FarReadDword(pc, kSegment, 0xFFFE), 0x44332211u);
    EXPECT_EQ(Bytes(pc, base, 2), "\x33\x44");
    FarWriteByte(pc, kSegment, 5, 0x1234);
    EXPECT_EQ(FarReadByte(pc, kSegment, 5), 0x0034);

    // A copy whose source and destination both run over the segment's end.
    Poke(pc, base + 0xFFFC, "wxyz");
    Poke(pc, base, "1234");
    FarCopyBytes(pc, kSegment, 0xFFFC, 0x3000, 0xFFFE, 8);
    EXPECT_EQ(Bytes(pc, 0x3000 * 16u + 0xFFFE, 2), "wx");
    EXPECT_EQ(Bytes(pc, 0x3000 * 16u, 6), "yz1234");
    FarCopyDwords(pc, kSegment, 0xFFFC, 0x3000, 0x0010, 2);
    EXPECT_EQ(Bytes(pc, 0x3000 * 16u + 0x10, 8), "wxyz1234");
    FarCopyWords(pc, kSegment, 0xFFFE, kSegment, 0x20, 2);
    EXPECT_EQ(Bytes(pc, base + 0x20, 4), "yz12");

    FarFillDwords(pc, 0x4000, 0xFFFE, 0x64636261, 2);
    EXPECT_EQ(Bytes(pc, 0x4000 * 16u + 0xFFFE, 2), "ab");
    EXPECT_EQ(Bytes(pc, 0x4000 * 16u, 6), "cdabcd");
    FarFillBytes(pc, 0x4000, 0xFFFF, 0x0158, 2);  // low 8 bits: 'X'
    EXPECT_EQ(pc.memory().read8(0x4000 * 16u + 0xFFFF), 'X');
    EXPECT_EQ(pc.memory().read8(0x4000 * 16u), 'X');
    FarFillWords(pc, 0x4000, 0xFFFF, 0x7A79, 1);
    EXPECT_EQ(pc.memory().read8(0x4000 * 16u + 0xFFFF), 'y');
    EXPECT_EQ(pc.memory().read8(0x4000 * 16u), 'z');
    EXPECT_EQ(pc.faults().count(), 0u);
}

TEST(FarMemory, WholeScreenSaveAndRestoreWithDoubleWords) {
    pc::Pc pc;
    for (uint32_t i = 0; i < 64000; ++i)
        pc.memory().write8(pc::Memory::kScreenBase + i, static_cast<uint8_t>(i * 7 + i / 320));
    const std::string screen = Bytes(pc, pc::Memory::kScreenBase, 64000);
    FarCopyDwords(pc, 0xA000, 0, 0x5000, 0, 16000);
    FarFillDwords(pc, 0xA000, 0, 0, 16000);
    EXPECT_EQ(Bytes(pc, pc::Memory::kScreenBase, 64000), std::string(64000, '\0'));
    FarCopyDwords(pc, 0x5000, 0, 0xA000, 0, 16000);
    EXPECT_EQ(Bytes(pc, pc::Memory::kScreenBase, 64000), screen);
    EXPECT_EQ(Bytes(pc, pc::Memory::kScreenBase + 64000, 4), std::string(4, '\0'));
}

}  // namespace
}  // namespace voxar::machine

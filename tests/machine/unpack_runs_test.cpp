// The run-length decoder of picture pixel data.
#include <gtest/gtest.h>

#include <string>

#include "machine/unpack_runs.h"
#include "machine_test_support.h"

namespace voxar::machine {
namespace {

using testing::Bytes;
using testing::Poke;

// Feeds hand-made run-length data to the decoder and checks the bytes written and how far both
// offsets moved. A control byte below 80h repeats the next byte, and one from 80h up copies
// literal bytes; the low seven bits plus one give the length. The tests cover run lengths and the
// stop rule, then wrapping offsets, then a screenful.
constexpr uint16_t kSource = 0x3000;
constexpr uint16_t kTarget = 0x4000;

// The count is what the caller asks for, while written may be longer because a run is not cut
// short. The advance includes control bytes.
struct Case {
    const char* name;
    std::string data;
    uint16_t count;
    std::string written;
    uint16_t source_advance;
};

TEST(UnpackRuns, DecodesRepeatsAndLiteralsUntilTheCountIsReached) {
    const Case cases[] = {
        {"repeat then literal", "\x02\x41\x81\x42\x43", 5, "AAABC", 5},
        // The last run is written whole even when it passes the count.
        {"last run whole", "\x02\x41\x81\x42\x43", 4, "AAABC", 5},
        {"longest repeat", std::string("\x7F\x5A", 2), 128, std::string(128, 'Z'), 2},
        {"longest literal", "\xFF" + std::string(128, 'q'), 128, std::string(128, 'q'), 129},
        {"single bytes", std::string("\x00\x31\x80\x32", 4), 2, "12", 4},
        // Count 0 still decodes one run before the test.
        {"count zero", std::string("\x01\x39\x00\x30", 4), 0, "99", 2},
    };
    for (const Case& c : cases) {
        // A fresh machine per case, so that the byte after the output is still zero and shows an
        // overrun.
        pc::Pc pc;
        Poke(pc, kSource * 16u + 0x10, c.data);
        uint16_t source = 0x10, destination = 0x20;
        UnpackRuns(pc, kSource, source, kTarget, destination, c.count);
        EXPECT_EQ(source, 0x10 + c.source_advance) << c.name;
        EXPECT_EQ(destination, 0x20 + c.written.size()) << c.name;
        EXPECT_EQ(Bytes(pc, kTarget * 16u + 0x20, static_cast<uint32_t>(c.written.size()) + 1),
                  c.written + '\0')
            << c.name;
        EXPECT_EQ(pc.faults().count(), 0u) << c.name;
    }
}

TEST(UnpackRuns, OffsetsWrapInsideTheirSegments) {
    pc::Pc pc;
    // Control byte at FFFFh, its value at 0000h of the same segment.
    pc.memory().write8(kSource * 16u + 0xFFFF, 0x03);
    pc.memory().write8(kSource * 16u, 0x77);
    uint16_t source = 0xFFFF, destination = 0xFFFE;
    UnpackRuns(pc, kSource, source, kTarget, destination, 4);
    // Two bytes are consumed, FFFFh and 0000h, which leaves 1. Four written from FFFEh leave 2.
    EXPECT_EQ(source, 1);
    EXPECT_EQ(destination, 2);
    EXPECT_EQ(Bytes(pc, kTarget * 16u + 0xFFFE, 2), "\x77\x77");
    EXPECT_EQ(Bytes(pc, kTarget * 16u, 3), std::string("\x77\x77\x00", 3));
}

TEST(UnpackRuns, AFullPictureDecodesInOneCall) {
    pc::Pc pc;
    // 500 repeats of 128 bytes: 64000 bytes, colour = run number.
    std::string data;
    for (int run = 0; run < 500; ++run)
        data += std::string{'\x7F', static_cast<char>(run)};
    Poke(pc, kSource * 16u, data);
    uint16_t source = 0, destination = 0;
    UnpackRuns(pc, kSource, source, 0xA000, destination, 64000);
    EXPECT_EQ(source, 1000);
    EXPECT_EQ(destination, 64000);
    // The step of 997 is no multiple of 128, so samples fall at varying places within runs. Run
    // numbers wrap at 256: offset 33898 is in run 264 and holds 8.
    for (uint32_t i = 0; i < 64000; i += 997)
        EXPECT_EQ(pc.memory().read8(pc::Memory::kScreenBase + i), static_cast<uint8_t>(i / 128));
}

}  // namespace
}  // namespace voxar::machine

// The devices on the port bus: PIT counting and reads, the speaker gate, the PIC, the DAC, the
// keyboard controller, CMOS, and checked memory.
#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"

namespace voxar::pc {
namespace {

struct Edge {
    int channel;
    Tick tick;
    bool high;
    friend bool operator==(const Edge&, const Edge&) = default;
};

// A bare PIT, driven directly by tick, recording every OUT change.
struct PitBench {
    PitBench() {
        pit.set_output_listener([this](int c, Tick t, bool h) { edges.push_back({c, t, h}); });
    }
    void program(Tick at, int channel, uint8_t mode_bits, uint32_t count) {
        pit.set_gate(at, channel, true);  // channel 2 is gated off after reset
        pit.write_control(at, static_cast<uint8_t>(channel << 6 | 0x30 | mode_bits << 1));
        pit.write_counter(at + 1, channel, static_cast<uint8_t>(count));
        pit.write_counter(at + 2, channel, static_cast<uint8_t>(count >> 8));
    }
    Pit pit;
    std::vector<Edge> edges;
};

TEST(Pit, SquareWaveHalvesForEvenAndOddCounts) {
    struct Case {
        uint32_t count;
        Tick high, low;
    };
    for (Case c : {Case{10, 5, 5}, Case{11, 6, 5}, Case{0x428F, 8520, 8519}, Case{2, 1, 1}}) {
        PitBench b;
        b.program(0, 2, 3, c.count);  // count loads at tick 3
        b.pit.advance_to(3 + 2 * c.count);
        ASSERT_GE(b.edges.size(), 4u) << c.count;
        EXPECT_EQ(b.edges[0], (Edge{2, 3 + c.high, false})) << c.count;
        EXPECT_EQ(b.edges[1], (Edge{2, 3 + c.count, true})) << c.count;
        EXPECT_EQ(b.edges[2], (Edge{2, 3 + c.count + c.high, false})) << c.count;
        EXPECT_EQ(b.edges[3], (Edge{2, 3 + 2 * c.count, true})) << c.count;
    }
}

TEST(Pit, RateGeneratorIsLowForOneClockPerPeriod) {
    PitBench b;
    b.program(0, 0, 2, 100);
    b.pit.advance_to(3 + 200);
    ASSERT_EQ(b.edges.size(), 4u);
    EXPECT_EQ(b.edges[0], (Edge{0, 3 + 99, false}));
    EXPECT_EQ(b.edges[1], (Edge{0, 3 + 100, true}));
    EXPECT_EQ(b.pit.next_rising_edge(0), 3 + 300u);
}

TEST(Pit, CountZeroMeans65536) {
    PitBench b;
    b.program(0, 0, 3, 0);
    EXPECT_EQ(b.pit.next_rising_edge(0), 3 + 65536u);
}

TEST(Pit, NewCountTakesEffectAtTheNextHalfCycleInModeThree) {
    PitBench b;
    b.program(0, 2, 3, 100);         // high 3..53, low 53..103
    b.pit.write_counter(10, 2, 40);  // LSB/MSB of a new count while counting
    b.pit.write_counter(11, 2, 0);
    b.pit.advance_to(103 + 40);
    ASSERT_GE(b.edges.size(), 3u);
    EXPECT_EQ(b.edges[0], (Edge{2, 53, false}));  // the running half ends as it was
    EXPECT_EQ(b.edges[1], (Edge{2, 73, true}));   // the low half already uses 40
    EXPECT_EQ(b.edges[2], (Edge{2, 93, false}));
}

TEST(Pit, ControlWordForcesOutputHighAndStopsCounting) {
    PitBench b;
    b.program(0, 0, 3, 100);
    b.pit.advance_to(60);  // low since 53
    b.pit.write_control(60, 0x36);
    ASSERT_EQ(b.edges.size(), 2u);
    EXPECT_EQ(b.edges[1], (Edge{0, 60, true}));
    EXPECT_EQ(b.pit.next_rising_edge(0), Pit::kNever);
}

TEST(Pit, UnlatchedReadsGiveLowThenHighByteOfTheLiveCount) {
    Pc pc;
    Cpu& cpu = pc.cpu();
    cpu.cli();
    cpu.out(0x43, 0x36);
    cpu.out(0x40, 0x00);
    cpu.out(0x40, 0x10);  // 1000h, loaded at tick 3, counting down by 2 per tick
    pc.run_until(100);
    uint8_t low = cpu.in(0x40);   // read at tick 100: 1000h - 2 * 97
    uint8_t high = cpu.in(0x40);  // at tick 101
    EXPECT_EQ(low, (0x1000 - 2 * 97) & 0xFF);
    EXPECT_EQ(high, (0x1000 - 2 * 98) >> 8);
    // A latch command freezes the value until both bytes are read.
    cpu.out(0x43, 0x00);  // at tick 102: latch 1000h - 2 * 99
    pc.run_until(500);
    uint16_t latched = cpu.in(0x40);
    latched = static_cast<uint16_t>(latched | cpu.in(0x40) << 8);
    EXPECT_EQ(latched, 0x1000 - 2 * 99);
}

TEST(Pit, SpeakerGateAndDataBitsDriveTheSpeakerAndReadBackOut2) {
    Pc pc;
    Cpu& cpu = pc.cpu();
    cpu.out(0x43, 0xB6);
    cpu.out(0x42, 100);
    cpu.out(0x42, 0);
    EXPECT_EQ(cpu.in(0x61) & 0x23, 0x20);  // gate off: OUT2 high, bits clear
    cpu.out(0x61, 0x03);                   // gate on at tick 4: restart on the next CLK
    pc.run_until(5 + 49);
    EXPECT_EQ(cpu.in(0x61) & 0x20, 0x20);  // tick 54: still in the high half (5..55)
    pc.run_until(56);
    EXPECT_EQ(cpu.in(0x61) & 0x20, 0x00);  // tick 56: low
    cpu.out(0x61, 0x00);                   // gate off forces OUT2 high again
    EXPECT_EQ(cpu.in(0x61) & 0x23, 0x20);
}

TEST(Pic, EoiAndMaskThroughPorts) {
    Pc pc;
    EXPECT_EQ(pc.cpu().in(0x21), 0xB8);
    pc.cpu().out(0x21, 0xFF);
    EXPECT_EQ(pc.cpu().in(0x21), 0xFF);
    pc.pic().request(0);
    pc.cpu().out(0x21, 0xFE);  // unmasked: the BIOS handler runs and acknowledges itself
    EXPECT_EQ(pc.pic().in_service(), 0);
    EXPECT_EQ(pc.memory().read32(0x46C), 1u);
}

TEST(Vga, DacTakesSixBitsAndAdvancesAfterBlue) {
    Pc pc;
    Cpu& cpu = pc.cpu();
    cpu.out(0x3C8, 255);
    for (uint8_t v : {0xFF, 0x41, 0x02, 0x10, 0x20, 0x30})
        cpu.out(0x3C9, v);
    const auto& p = pc.vga().palette();
    EXPECT_EQ(p[255 * 3 + 0], 0x3F);
    EXPECT_EQ(p[255 * 3 + 1], 0x01);
    EXPECT_EQ(p[255 * 3 + 2], 0x02);
    EXPECT_EQ(p[0], 0x10);  // the index wrapped to 0
    EXPECT_EQ(p[1], 0x20);
    EXPECT_EQ(p[2], 0x30);
    cpu.out(0x3C7, 255);
    EXPECT_EQ(cpu.in(0x3C9), 0x3F);
    EXPECT_EQ(cpu.in(0x3C9), 0x01);
    EXPECT_EQ(cpu.in(0x3C9), 0x02);
    EXPECT_EQ(cpu.in(0x3C9), 0x10);
}

TEST(KeyboardController, AcknowledgesTypematicCommandAndValue) {
    for (bool acknowledges : {true, false}) {
        PcConfig config;
        config.keyboard_acknowledges = acknowledges;
        Pc pc(config);
        Cpu& cpu = pc.cpu();
        EXPECT_EQ(cpu.in(0x64) & 2, 0);
        cpu.out(0x60, 0xF3);
        EXPECT_EQ((cpu.in(0x64) & 1) != 0, acknowledges);
        if (acknowledges) {
            EXPECT_EQ(cpu.in(0x60), 0xFA);
        }
        EXPECT_EQ(cpu.in(0x64) & 1, 0);
        cpu.out(0x60, 0x00);
        EXPECT_EQ((cpu.in(0x64) & 1) != 0, acknowledges);
        EXPECT_EQ(pc.keyboard_controller().typematic().has_value(), acknowledges);
    }
}

TEST(Cmos, IndexPortReadsBackWhatWasWritten) {
    Pc pc;
    pc.cpu().out(0x70, 0x8F);
    EXPECT_EQ(pc.cpu().in(0x70), 0x8F);
    EXPECT_TRUE(pc.cmos().nmi_masked());
}

TEST(Memory, AccessOutsideIsRefusedAndReported) {
    PcConfig config;
    config.xms_free_kb = 144;
    Pc pc(config);
    std::vector<uint16_t> errors;
    pc.set_error_sink([&](uint16_t e) { errors.push_back(e); });
    Memory& m = pc.memory();
    const uint32_t end = Memory::kExtendedBase + 144 * 1024;
    EXPECT_EQ(m.size(), end);
    m.write8(end - 1, 0x5A);
    EXPECT_EQ(m.read8(end - 1), 0x5A);
    EXPECT_TRUE(errors.empty());
    m.write8(end, 1);
    EXPECT_EQ(m.read8(end), 0);
    EXPECT_EQ(m.read32(end - 2), 0u);  // straddling the end
    EXPECT_EQ(m.read32(0xFFFFFFFF), 0u);
    EXPECT_TRUE(m.view(end - 10, 11).empty());
    EXPECT_EQ(errors,
              (std::vector<uint16_t>(5, static_cast<uint16_t>(MachineError::kMemoryOutOfRange))));
}

TEST(Memory, FarWordsWrapInsideTheirSegment) {
    Pc pc;
    Memory& m = pc.memory();
    m.write16(0x2000, 0xFFFF, 0xBEEF);
    EXPECT_EQ(m.read8(0x2FFFF), 0xEF);
    EXPECT_EQ(m.read8(0x20000), 0xBE);
    EXPECT_EQ(m.read16(0x2000, 0xFFFF), 0xBEEF);
    m.write32(0x2000, 0xFFFE, 0x11223344);
    EXPECT_EQ(m.read16(0x20000), 0x1122);
}

}  // namespace
}  // namespace voxar::pc

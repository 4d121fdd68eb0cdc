// The processor check and the switch to flat real mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/flat_mode.h"
#include "machine/service_memory.h"
#include "machine_test_support.h"

namespace voxar::machine {
namespace {

using testing::Bytes;

TEST(QueryCpuMode, ReadsTheProtectionEnableBit) {
    pc::Pc real;
    EXPECT_EQ(QueryCpuMode(real), 0);
    pc::PcConfig config;
    config.cpu_already_protected = true;
    pc::Pc virtual86(config);
    EXPECT_EQ(QueryCpuMode(virtual86), 1);
}

TEST(EnterFlatMode, MasksTheNmiAroundTheRoundTripAndPutsPort70hBack) {
    for (bool interrupts_on : {true, false}) {
        pc::Pc pc;
        pc::Cpu& cpu = pc.cpu();
        cpu.out(0x70, 0x0B);  // a CMOS register selected, NMI enabled
        struct Write {
            uint8_t value;
            bool flat;
            bool interrupts;
        };
        std::vector<Write> writes;
        pc.ports().on_write(0x70, [&](pc::Tick, uint8_t v) {
            writes.push_back({v, cpu.flat_segment_limits(), cpu.interrupts_enabled()});
            pc.cmos().write_index(v);
        });
        if (!interrupts_on) cpu.cli();
        const pc::Tick start = pc.now();

        EnterFlatMode(pc);

        EXPECT_TRUE(cpu.flat_segment_limits());
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].value, 0x8B);  // NMI masked before the switch
        EXPECT_FALSE(writes[0].flat);
        EXPECT_FALSE(writes[0].interrupts);
        EXPECT_EQ(writes[1].value, 0x0B);  // and the kept value back after it
        EXPECT_TRUE(writes[1].flat);
        EXPECT_FALSE(writes[1].interrupts);
        EXPECT_EQ(pc.cmos().read_index(), 0x0B);
        EXPECT_EQ(cpu.interrupts_enabled(), interrupts_on);     // the flags restored
        EXPECT_EQ(pc.now() - start, 3 * pc::kPortAccessTicks);  // IN 70h, two OUTs
    }
}

TEST(EnterFlatMode, BuildsTheDescriptorTableAndItsRegisterImage) {
    pc::Pc pc;
    EnterFlatMode(pc);
    const uint32_t table = pc::Memory::linear(service_memory::kSegment, 0);
    ASSERT_EQ(table, 0x1200u);
    // Null; code 08h and data 10h: base 1200h, limit FFFFh bytes, 16-bit; data 18h: limit
    // FFFFFh pages, 32-bit.
    EXPECT_EQ(Bytes(pc, table, 8), std::string(8, '\0'));
    EXPECT_EQ(Bytes(pc, table + 0x08, 8), std::string("\xFF\xFF\x00\x12\x00\x9A\x00\x00", 8));
    EXPECT_EQ(Bytes(pc, table + 0x10, 8), std::string("\xFF\xFF\x00\x12\x00\x92\x00\x00", 8));
    EXPECT_EQ(Bytes(pc, table + 0x18, 8), std::string("\xFF\xFF\x00\x00\x00\x92\xCF\x00", 8));
    // The LGDT image: limit 20h, linear base of the table.
    EXPECT_EQ(Bytes(pc, table + 0x20, 6), std::string("\x20\x00\x00\x12\x00\x00", 6));
}

TEST(EnterFlatMode, IsRefusedInVirtual86Mode) {
    pc::PcConfig config;
    config.cpu_already_protected = true;
    pc::Pc pc(config);
    EnterFlatMode(pc);
    EXPECT_FALSE(pc.cpu().flat_segment_limits());
    EXPECT_EQ(pc.faults().last(), static_cast<uint16_t>(pc::MachineError::kServiceMisuse));
    EXPECT_FALSE(pc.cmos().nmi_masked());
}

}  // namespace
}  // namespace voxar::machine

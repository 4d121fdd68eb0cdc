// The virtual clock: IRQ0 at the exact ticks of PIT channel 0's edges, held while masked, and the
// retrace timing, all in virtual ticks.
#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"

namespace voxar::pc {
namespace {

struct RetraceRecorder : Frontend {
    explicit RetraceRecorder(Pc& machine) : pc(machine) {}
    void on_retrace(uint64_t index) override { ticks.push_back({index, pc.now()}); }
    void on_text(TextStream, std::string_view) override {}
    struct Seen {
        uint64_t index;
        Tick tick;
    };
    Pc& pc;
    std::vector<Seen> ticks;
};

// Installs a counting IRQ0 handler that acknowledges the PIC as a real one must.
std::vector<Tick> install_tick_recorder(Pc& pc, std::vector<Tick>& seen) {
    pc.cpu().set_vector(0x08, pc.cpu().install_routine([&pc, &seen](Registers&) {
        seen.push_back(pc.now());
        pc.cpu().out(0x20, 0x20);
    }));
    return seen;
}

void program_channel0(Pc& pc, uint16_t divisor) {
    pc.cpu().cli();
    pc.cpu().out(0x43, 0x36);
    pc.cpu().out(0x40, static_cast<uint8_t>(divisor));
    pc.cpu().out(0x40, static_cast<uint8_t>(divisor >> 8));
    pc.cpu().sti();
}

TEST(Clock, TimerAt428FhRuns700TimesInTenSecondsAtItsExactTicks) {
    Pc pc;
    std::vector<Tick> seen;
    install_tick_recorder(pc, seen);
    program_channel0(pc, 0x428F);
    // The MSB went out at tick 2 (control word at 0, LSB at 1); the count loads on the next CLK.
    const Tick load = 3;
    pc.run_until(10ull * kPitInputHz);
    ASSERT_EQ(seen.size(), 700u);
    for (size_t m = 0; m < seen.size(); ++m)
        ASSERT_EQ(seen[m], load + (m + 1) * 0x428F) << "interrupt " << m;
}

TEST(Clock, MaskedLineHoldsOneInterruptUntilUnmasked) {
    Pc pc;
    std::vector<Tick> seen;
    install_tick_recorder(pc, seen);
    program_channel0(pc, 1000);  // edges every 1000 ticks from tick 1003
    pc.cpu().out(0x21, 0xB9);    // mask line 0 (at tick 3)
    pc.run_until(5500);          // five edges come and go while masked
    EXPECT_TRUE(seen.empty());
    pc.cpu().out(0x21, 0xB8);  // unmask at tick 5500: the held request is taken after it
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 5501u);
    pc.run_until(6100);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], 6003u);  // and the next edge comes on its own tick
}

TEST(Clock, DisabledInterruptsHoldTheRequestUntilSti) {
    Pc pc;
    std::vector<Tick> seen;
    install_tick_recorder(pc, seen);
    program_channel0(pc, 1000);
    pc.cpu().cli();
    pc.run_until(2500);
    EXPECT_TRUE(seen.empty());
    pc.cpu().sti();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 2500u);
}

TEST(Clock, HandlerWithoutEoiBlocksFurtherInterrupts) {
    Pc pc;
    int calls = 0;
    pc.cpu().set_vector(0x08, pc.cpu().install_routine([&](Registers&) { ++calls; }));
    program_channel0(pc, 1000);
    pc.run_until(10'000);
    EXPECT_EQ(calls, 1);
}

TEST(Clock, InterruptCostsTwelveTicksAfterTheHandler) {
    Pc pc;
    Tick after_handler = 0;
    pc.cpu().set_vector(0x08, pc.cpu().install_routine([&](Registers&) {
        pc.cpu().out(0x20, 0x20);
        after_handler = pc.now();
    }));
    program_channel0(pc, 1000);
    pc.run_until(1003);  // the edge fires; its handler's OUT costs 1 tick, the IRET 12 more
    EXPECT_EQ(after_handler, 1004u);
    EXPECT_EQ(pc.now(), 1016u);
}

TEST(Clock, BiosTimerCountsAtDefaultRate) {
    Pc pc;  // channel 0 as the BIOS leaves it: 65536
    pc.run_until(10ull * kPitInputHz);
    uint32_t ticks = pc.memory().read32(0x46C);
    EXPECT_EQ(ticks, 10ull * kPitInputHz / 65536);  // 182 ticks of 18.2 Hz
}

TEST(Clock, RetraceStartsAtItsTickAndLasts76Ticks) {
    Pc pc;
    RetraceRecorder rec(pc);
    pc.set_frontend(&rec);
    pc.run_until(retrace_start(5));
    ASSERT_EQ(rec.ticks.size(), 5u);
    for (uint64_t k = 1; k <= 5; ++k) {
        EXPECT_EQ(rec.ticks[k - 1].index, k);
        EXPECT_EQ(rec.ticks[k - 1].tick, k * 359200ull * 1193182 / 25175000);
    }
    EXPECT_EQ(retrace_start(1), 17024u);
    // 70.086 Hz: 70 retraces start within the first second, 70086 within 1000 s.
    EXPECT_LT(retrace_start(70), kPitInputHz);
    EXPECT_GT(retrace_start(71), kPitInputHz);
    EXPECT_EQ(retrace_start(70086), 1'193'176'843u);

    // The status port, read in a literal loop, rises at the retrace tick and falls 76 later.
    pc.run_until(retrace_start(6) - 10);
    Tick rise = 0, fall = 0;
    while (!(pc.cpu().in(0x3DA) & 8))
        rise = pc.now();
    while (pc.cpu().in(0x3DA) & 8)
        fall = pc.now();
    EXPECT_EQ(rise, retrace_start(6));       // last read without the bit ended at this tick
    EXPECT_EQ(fall, retrace_start(6) + 76);  // ... and the last read with it
}

TEST(Clock, RetraceArithmeticHoldsForAYearOfTicks) {
    for (uint64_t k : {1ull, 2ull, 1000ull, 70ull * 3600 * 24 * 365}) {  // up to a year
        Tick start = retrace_start(k);
        EXPECT_EQ(retraces_started_by(start), k);
        EXPECT_EQ(retraces_started_by(start - 1), k - 1);
        EXPECT_TRUE(in_vertical_retrace(start));
        EXPECT_TRUE(in_vertical_retrace(start + 75));
        EXPECT_FALSE(in_vertical_retrace(start + 76));
    }
}

}  // namespace
}  // namespace voxar::pc

// Time as the trace shows it, to the PIT input tick: ticks exactly one timer divisor apart, rows
// every TicksPerRow ticks, the waits after every synthesizer write, the timer's own programming.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pc/timing.h"
#include "player/opl_writes.h"
#include "player/timer_hook.h"
#include "player_test_support.h"

namespace voxar::player {
namespace {

using testing::Bench;
using testing::OplWrite;

constexpr pc::Tick kDivisorTicks = 0x428F;  // 17039

// The ticks of the key-off writes (B0h-B8h = 00h), which open every note.
std::vector<pc::Tick> KeyOffTicks(const Bench& bench, size_t skip_reset = 13) {
    std::vector<pc::Tick> ticks;
    for (size_t i = skip_reset; i < bench.opl.size(); ++i) {
        const OplWrite& w = bench.opl[i];
        if (w.reg >= 0xB0 && w.reg <= 0xB8 && w.value == 0) ticks.push_back(w.tick);
    }
    return ticks;
}

std::vector<pc::Tick> Gaps(const std::vector<pc::Tick>& ticks) {
    std::vector<pc::Tick> gaps;
    for (size_t i = 1; i < ticks.size(); ++i)
        gaps.push_back(ticks[i] - ticks[i - 1]);
    return gaps;
}

TEST(PlayerTiming, TicksComeExactlyOneDivisorApartWithAndWithoutWaits) {
    for (uint16_t delay_mode : {testing::kNoWaits, testing::kWaits}) {
        Bench bench(1);
        bench.SetCell(0, 0, 0, {0x4A, 0, 0x0, 0x47});  // an arpeggio: A0h/B0h every tick
        bench.StartFm(delay_mode);
        // The count loads on the clock after its high byte (the last write to port 40h).
        const pc::Tick load = bench.PortWrites(0x40).back().tick + 1;
        bench.RunTicks(50);
        const std::vector<pc::Tick> starts = bench.TickStarts();
        ASSERT_EQ(starts.size(), 50u);
        // Entry at the edge, then the mask read (1 tick) before the masking write.
        EXPECT_EQ(starts[0], load + kDivisorTicks + 1) << "delay mode " << delay_mode;
        for (pc::Tick gap : Gaps(starts))
            ASSERT_EQ(gap, kDivisorTicks) << "delay mode " << delay_mode;
        std::vector<pc::Tick> a0;
        for (const OplWrite& w : bench.opl)
            if (w.reg == 0xA0) a0.push_back(w.tick);
        ASSERT_EQ(a0.size(), 50u);
        // The first tick's A0h write follows the note's key-off; from then on A0h opens a tick.
        const std::vector<pc::Tick> gaps = Gaps(a0);
        EXPECT_LT(gaps[0], kDivisorTicks) << "delay mode " << delay_mode;
        for (size_t i = 1; i < gaps.size(); ++i)
            ASSERT_EQ(gaps[i], kDivisorTicks) << "delay mode " << delay_mode;
    }
}

TEST(PlayerTiming, A64RowPatternAtSpeed7Spans448Ticks) {
    Bench bench(2);
    bench.SetOrder(1, 1);
    bench.SetCell(0, 0, 0, {0x4A, 0, 0, 0});
    bench.SetCell(1, 0, 0, {0x4A, 0, 0, 0});
    bench.StartFm(testing::kWaits, 1, 0);
    bench.RunTicks(64 * 7 + 1);
    const std::vector<pc::Tick> key_offs = KeyOffTicks(bench);
    ASSERT_EQ(key_offs.size(), 2u);
    EXPECT_EQ(key_offs[1] - key_offs[0], 64u * 7u * kDivisorTicks);  // 7 633 472, 6.3976 s
}

struct SpeedCase {
    bool set_speed;
    uint8_t xy;
    pc::Tick ticks_per_row;
};

TEST(PlayerTiming, RowsComeEveryTicksPerRowTicksAsEffectBSetsIt) {
    const SpeedCase cases[] = {{false, 0, 7},   {true, 0x03, 3},  {true, 0x01, 1},
                               {true, 0x00, 1}, {true, 0x10, 16}, {true, 0x07, 7}};
    for (const SpeedCase& k : cases) {
        Bench bench(1);
        for (uint8_t row = 0; row < 8; ++row)
            bench.SetCell(0, row, 0, {0x4A, 0, static_cast<uint8_t>(k.set_speed ? 0xB : 0), k.xy});
        bench.StartFm();
        bench.RunTicks(7 * 16 + 1);
        const std::vector<pc::Tick> rows = KeyOffTicks(bench);
        ASSERT_GE(rows.size(), 7u);
        for (size_t i = 1; i < 7; ++i)
            EXPECT_EQ(rows[i] - rows[i - 1], k.ticks_per_row * kDivisorTicks)
                << "B" << std::hex << int{k.xy} << " row " << i;
    }
}

TEST(PlayerTiming, TheSpeedOfAnEarlierPlayStaysAndFmplayStartsAt4) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {0x4A, 0, 0xB, 0x05});
    bench.StartFm();
    bench.RunTicks(3);
    bench.player.StopFmPlayer();
    bench.SetCell(0, 0, 0, {0x4A, 0, 0, 0});
    bench.SetCell(0, 1, 0, {0x4A, 0, 0, 0});
    const size_t before = bench.opl.size();
    bench.StartFm();
    bench.RunTicks(6);
    std::vector<pc::Tick> rows = KeyOffTicks(bench, before + 13);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1] - rows[0], 5 * kDivisorTicks);

    Bench fmplay(1, PlayerOptions{.TicksPerRowAtStart = 4, .ReprogramTimerEveryTick = true});
    fmplay.SetCell(0, 0, 0, {0x4A, 0, 0, 0});
    fmplay.SetCell(0, 1, 0, {0x4A, 0, 0, 0});
    fmplay.StartFm(testing::kWaits);
    fmplay.RunTicks(5);
    rows = KeyOffTicks(fmplay);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(fmplay.player.state().TicksPerRow, 4);
    // Each tick reprograms the timer first, so a tick period is the divisor plus what the
    // handler spends before the new count loads (entry 0, control word, low, high byte).
    const std::vector<pc::Tick> starts = fmplay.TickStarts();
    for (pc::Tick gap : Gaps(starts))
        EXPECT_EQ(gap, kDivisorTicks + 3);
    EXPECT_EQ(rows[1] - rows[0], 4 * (kDivisorTicks + 3));
}

TEST(PlayerTiming, FmplayReprogramsTheTimerBeforeAnythingElseInATick) {
    Bench fmplay(1, PlayerOptions{.TicksPerRowAtStart = 4, .ReprogramTimerEveryTick = true});
    fmplay.StartFm(testing::kNoWaits, 0, 0, 0, 0x0123);
    const size_t before = fmplay.ports.size();
    fmplay.RunTicks(1);
    ASSERT_GE(fmplay.ports.size(), before + 4);
    const auto& p = fmplay.ports;
    EXPECT_EQ(p[before].port, 0x43);
    EXPECT_EQ(p[before].value, 0x36);
    EXPECT_EQ(p[before + 1].port, 0x40);
    EXPECT_EQ(p[before + 1].value, 0x00);  // 0123h is programmed as 1000h
    EXPECT_EQ(p[before + 2].port, 0x40);
    EXPECT_EQ(p[before + 2].value, 0x10);
    EXPECT_EQ(p[before + 3].port, 0x21);
    EXPECT_EQ(p[before + 3].value, 0xFF);
}

struct DivisorCase {
    uint16_t divisor;
    pc::Tick period;
};

TEST(PlayerTiming, TheTimerGetsAtLeast1000hAndZeroStays65536) {
    const DivisorCase cases[] = {{0x0001, 0x1000}, {0x0100, 0x1000}, {0x0FFF, 0x1000},
                                 {0x1000, 0x1000}, {0x1001, 0x1001}, {0x428F, 0x428F},
                                 {0xFFFF, 0xFFFF}, {0x0000, 0x10000}};
    for (const DivisorCase& k : cases) {
        Bench bench(1);
        bench.StartFm(testing::kWaits, 0, 0, 0, k.divisor);
        bench.RunTicks(4);
        for (pc::Tick gap : Gaps(bench.TickStarts()))
            EXPECT_EQ(gap, k.period) << "divisor " << std::hex << k.divisor;
        EXPECT_EQ(bench.player.state().TimerDivisor, k.divisor);  // the stored value is kept
    }
}

// Data-write ticks of the reset: back to back without waits (index out, data out), spread by
// the six status reads and the counter poll with them.
TEST(PlayerTiming, DelayMode0SpreadsTheWritesAndMode1SendsThemBackToBack) {
    Bench quick(1);
    quick.StartFm(testing::kNoWaits);
    std::vector<pc::Tick> ticks;
    for (const OplWrite& w : quick.opl)
        ticks.push_back(w.tick);
    for (pc::Tick gap : Gaps(ticks))
        EXPECT_EQ(gap, 2u);

    Bench slow(1);
    slow.StartFm(testing::kWaits);
    ticks.clear();
    for (const OplWrite& w : slow.opl)
        ticks.push_back(w.tick);
    std::set<pc::Tick> distinct;
    for (pc::Tick gap : Gaps(ticks)) {
        // Index (1), six reads (6), data (1), and a poll of two to 65 pairs of reads.
        EXPECT_GE(gap, 8u + 4u);
        EXPECT_LE(gap, 8u + 130u);
        distinct.insert(gap);
    }
    EXPECT_GT(distinct.size(), 1u);  // the poll ends with the counter, not after a fixed count
    EXPECT_EQ(slow.player.state().NoDelay, 0);
}

// The waits on their own, against PIT channel 0 counting an even divisor in mode 3: the count
// starts at 4000h the clock after its high byte and falls by 2 a clock.
TEST(PlayerTiming, TheDataWaitEndsWhenTheCountLeavesItsFirstHighByteAndTheNext) {
    struct Case {
        pc::Tick start_after_load;
        pc::Tick wait;
    };
    // The high byte is read at k + 1, k + 3, ... From k = 0: h = 3Fh (3FFEh); it first reads
    // 3Eh at 129 (3EFEh) and the wait returns at 130. From k = 100: h = 3Fh (3F36h), the same
    // end. From k = 127: h = 3Fh (3F00h at 128), 3EFCh at 130, returns at 131.
    for (const Case& k : {Case{0, 130}, Case{100, 30}, Case{127, 4}}) {
        pc::Pc machine(testing::SmallMachine());
        pc::Cpu& cpu = machine.cpu();
        cpu.cli();
        cpu.out(0x43, 0x36);
        cpu.out(0x40, 0x00);
        cpu.out(0x40, 0x40);
        const pc::Tick load = cpu.now();
        machine.run_until(load + k.start_after_load);
        OplWaitAfterData(cpu, 0);
        EXPECT_EQ(cpu.now() - load - k.start_after_load, k.wait) << "from " << k.start_after_load;

        const pc::Tick before = cpu.now();
        OplWaitAfterData(cpu, 1);
        OplWaitAfterIndex(cpu, 1);
        EXPECT_EQ(cpu.now(), before);
        OplWaitAfterIndex(cpu, 0);
        EXPECT_EQ(cpu.now(), before + 6);
    }
}

// The editors' writes use the waits of the last FM start: waits from program start, none after
// a start with delay mode 1 (also once it stopped), waits again after one with mode 0.
TEST(PlayerTiming, TheEditorsWritesFollowTheLastFmStartsDelayMode) {
    testing::Bench bench(1);
    auto write_ticks = [&bench] {
        const pc::Tick before = bench.machine.cpu().now();
        bench.player.OplWriteRegister(0xA0, 0x41);
        return bench.machine.cpu().now() - before;
    };
    EXPECT_EQ(bench.player.state().NoDelay, 0);
    EXPECT_GE(write_ticks(), 8u + 4u);
    bench.StartFm(testing::kNoWaits);
    bench.player.StopFmPlayer();
    EXPECT_EQ(write_ticks(), 2u);
    bench.StartFm(0x0201);  // only the low byte counts
    bench.player.StopFmPlayer();
    EXPECT_EQ(write_ticks(), 2u);
    bench.StartFm(testing::kWaits);
    bench.player.StopFmPlayer();
    EXPECT_GE(write_ticks(), 8u + 4u);
}

}  // namespace
}  // namespace voxar::player

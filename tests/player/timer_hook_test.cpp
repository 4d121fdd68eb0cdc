// The player on the timer interrupt: vector 08h, PIT channel 0 and the controller's mask at the
// start, in every tick and at the stop.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "pc/bios_data_area.h"
#include "player_test_support.h"

namespace voxar::player {
namespace {

using testing::Bench;
using testing::PortWrite;

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// Drops the tick of each write, so comparisons on the result check order, port and value but no
// timing. Callers pass an earlier bench.ports.size() as from to see only what was written since.
Writes PortsFrom(const Bench& bench, size_t from) {
    Writes writes;
    for (size_t i = from; i < bench.ports.size(); ++i)
        writes.push_back({bench.ports[i].port, bench.ports[i].value});
    return writes;
}

// The BIOS's own vector 08h handler advances this count, so it moves only while that handler
// receives the timer interrupt.
uint32_t BiosTicks(const Bench& bench) {
    return bench.machine.memory().read32(pc::bda::kSegment, pc::bda::kTimerTicks);
}

TEST(PlayerTimerHook, StartHooksVector08AndProgramsChannel0WithEveryLineMasked) {
    Bench bench(1);
    const pc::FarPointer bios = bench.machine.cpu().vector(0x08);
    bench.StartFm();
    EXPECT_EQ(bench.machine.cpu().vector(0x08), bench.player.tick_routine());
    EXPECT_EQ(bench.player.state().SavedTimerVector, bios);
    // Divisor 428Fh goes out low byte first, 8Fh then 42h, as control word 36h selects. The mask
    // comes back only after both halves are written.
    const Writes expected = {{0x21, 0xFF}, {0x43, 0x36}, {0x40, 0x8F}, {0x40, 0x42}, {0x21, 0xB8}};
    EXPECT_EQ(PortsFrom(bench, 0), expected);
    EXPECT_TRUE(bench.machine.cpu().interrupts_enabled());
}

TEST(PlayerTimerHook, EveryTickMasksAllLinesAcknowledgesAndRestoresTheMask) {
    Bench bench(1);
    bench.machine.cpu().out(0x21, 0xBC);  // the program had also masked line 2
    bench.StartFm();
    const size_t before = bench.ports.size();
    bench.RunTicks(3);
    // BCh is B8h with bit 2 set, so a tick that put back a fixed B8h would fail here. The
    // end-of-interrupt command, 20h to port 20h, goes out while all lines are still masked.
    const Writes tick = {{0x21, 0xFF}, {0x20, 0x20}, {0x21, 0xBC}};
    Writes expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), tick.begin(), tick.end());
    EXPECT_EQ(PortsFrom(bench, before), expected);
    EXPECT_EQ(bench.machine.pic().mask(), 0xBC);
}

TEST(PlayerTimerHook, TheBiosClockStandsStillWhileAPlayerRunsAndGoesOnAfterTheStop) {
    Bench bench(1);
    // Three full BIOS periods of 65536 input ticks, plus 10 so that the third interrupt has been
    // counted.
    bench.machine.run_until(3 * 65536 + 10);
    const uint32_t before = BiosTicks(bench);
    EXPECT_EQ(before, 3u);
    bench.StartFm();
    // 20 ticks of 17039 make 340780 input ticks, over five BIOS periods, so a tick passed on to
    // the BIOS would show in the count.
    bench.RunTicks(20);
    EXPECT_EQ(BiosTicks(bench), before);
    bench.player.StopFmPlayer();
    EXPECT_EQ(bench.machine.cpu().vector(0x08), bench.player.state().SavedTimerVector);
    bench.machine.run_until(bench.machine.now() + 2 * 65536 + 10);
    EXPECT_EQ(BiosTicks(bench), before + 2);
}

TEST(PlayerTimerHook, StopWritesWithInterruptsDisabledAndEveryLineMasked) {
    Bench bench(1);
    bench.StartFm(testing::kWaits);
    bench.RunTicks(1);
    const size_t ports_before = bench.ports.size();
    const size_t opl_before = bench.opl.size();
    std::vector<bool> masked;
    // Takes the place of the bench's own recorder and samples the interrupt flag and the mask at
    // the moment of each synthesizer write.
    bench.machine.sound().set_opl_write_observer([&](pc::Tick, uint8_t, uint8_t) {
        masked.push_back(!bench.machine.cpu().interrupts_enabled() &&
                         bench.machine.pic().mask() == 0xFF);
    });
    bench.player.StopFmPlayer();
    // Comparing whole vectors checks the number of writes, 18, along with the state at each one.
    EXPECT_EQ(masked, std::vector<bool>(18, true));
    EXPECT_EQ(bench.opl.size(), opl_before);  // observed above instead
    const Writes all = PortsFrom(bench, ports_before);
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(all[0], (std::pair<uint16_t, uint8_t>{0x21, 0xFF}));
    EXPECT_EQ(all[1], (std::pair<uint16_t, uint8_t>{0x43, 0x36}));
    // A divisor of 0 counts as 65536, the BIOS's period.
    EXPECT_EQ(all[2], (std::pair<uint16_t, uint8_t>{0x40, 0x00}));
    EXPECT_EQ(all[3], (std::pair<uint16_t, uint8_t>{0x40, 0x00}));
    EXPECT_EQ(all.back(), (std::pair<uint16_t, uint8_t>{0x21, 0xB8}));
    EXPECT_TRUE(bench.machine.cpu().interrupts_enabled());
}

// The play screens never start twice, but a second start must not make the stop "restore"
// PlayerTick; and an engine that goes away while playing leaves the machine's timer vector
// as it found it.
TEST(PlayerTimerHook, TheVectorFoundAtRestIsTheOneRestored) {
    Bench bench(1);
    const pc::FarPointer bios = bench.machine.cpu().vector(0x08);
    bench.StartFm();
    // At this point vector 08h already holds the player's tick routine, which must not be saved
    // over the BIOS vector.
    bench.StartSpeaker();
    bench.player.StopSpeakerPlayer();
    EXPECT_EQ(bench.machine.cpu().vector(0x08), bios);
    bench.player.StopFmPlayer();  // a stop without a player leaves the vector alone
    EXPECT_EQ(bench.machine.cpu().vector(0x08), bios);

    // Built without a Bench so the player can be destroyed while its machine lives on to be
    // inspected.
    pc::Pc machine(testing::SmallMachine());
    testing::BlockSongMemory song(machine.memory(), testing::kSongAddress, testing::kBlockBytes);
    auto player = std::make_unique<Player>(machine.cpu(), song);
    player->StartFmPlayer(testing::kPatternArea, testing::kSongAddress, 0, 1, 0, 0, 0x428F, 1);
    // No stop comes first, so the destructor itself has to put the vector back.
    player.reset();
    EXPECT_EQ(machine.cpu().vector(0x08), bios);
}

}  // namespace
}  // namespace voxar::player

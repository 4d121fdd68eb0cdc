// Setting the keyboard's fastest repeat through the 8042.
#include <gtest/gtest.h>

#include <vector>

#include "machine/typematic.h"
#include "pc/pc.h"

namespace voxar::machine {
namespace {

struct TimerWatch {
    explicit TimerWatch(pc::Pc& pc) {
        pc.cpu().set_vector(0x08, pc.cpu().install_routine([this, &pc](pc::Registers&) {
            entries.push_back(pc.cpu().now());
            pc.cpu().out(0x20, 0x20);
        }));
    }
    std::vector<pc::Tick> entries;
};

TEST(SetFastTypematic, AnAcknowledgingKeyboardTakesCommandAndValue) {
    pc::Pc pc;
    pc.cpu().cli();
    const pc::Tick start = pc.now();
    EXPECT_EQ(SetFastTypematic(pc), 0);
    // Per byte: one status poll, the write, one status poll, the reply.
    EXPECT_EQ(pc.now() - start, 2 * 4 * pc::kPortAccessTicks);
    ASSERT_TRUE(pc.keyboard_controller().typematic().has_value());
    EXPECT_EQ(*pc.keyboard_controller().typematic(), 0x00);
    EXPECT_TRUE(pc.cpu().interrupts_enabled());
}

TEST(SetFastTypematic, ASilentKeyboardFailsAfterTenAttemptsWithInterruptsHeldOff) {
    pc::PcConfig config;
    config.keyboard_acknowledges = false;
    pc::Pc pc(config);
    TimerWatch timer(pc);
    const pc::Tick start = pc.now();
    EXPECT_EQ(SetFastTypematic(pc), 1);
    // Each attempt spends the whole budget of 65536 status polls (one while the input buffer
    // is empty, the rest waiting for a reply), plus the write and the read of port 60h.
    const pc::Tick attempts_end = start + 10 * (65536 + 2) * pc::kPortAccessTicks;
    // About ten timer periods passed with interrupts disabled: their edges collapse into one
    // request, taken when interrupts are enabled at the end.
    ASSERT_EQ(timer.entries.size(), 1u);
    EXPECT_EQ(timer.entries[0], attempts_end);
    EXPECT_TRUE(pc.cpu().interrupts_enabled());
    EXPECT_FALSE(pc.keyboard_controller().typematic().has_value());
}

}  // namespace
}  // namespace voxar::machine

/*
 * Checks how a typematic byte becomes a delay and a period, and how one held key repeats by them.
 * The tests pass made-up time points to press and repeat_due, so nothing sleeps. A poll that
 * returns true uses up that repeat, so the order of the polls matters.
 */
#include "host/sdl/typematic_repeat.h"

#include <gtest/gtest.h>

namespace voxar::host::sdl {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(Typematic, ByteGivesDelayAndPeriod) {
    struct Case {
        uint8_t value;
        microseconds delay, period;
    } cases[] = {
        {0x00, milliseconds(250), microseconds(33336)},  // 30 per second, the fastest
        {0x2B, milliseconds(500), microseconds(91674)},  // the keyboard's default, 10.9 per second
        {0x7F, milliseconds(1000), microseconds(500040)},  // slowest: 2 per second after 1 s
    };
    // The periods are multiples of 4167 us: 0x2B gives (8 + 3) * 2 * 4167 = 91674.
    for (const Case& c : cases) {
        // The cast makes a failure print a number, not a character.
        SCOPED_TRACE(static_cast<int>(c.value));
        TypematicTiming t = TimingOf(c.value);
        EXPECT_EQ(t.delay, c.delay);
        EXPECT_EQ(t.period, c.period);
    }
}

TEST(Typematic, HeldKeyRepeatsAfterTheDelayAtThePeriodUntilReleased) {
    TypematicRepeat repeat;
    auto t0 = TypematicRepeat::Clock::time_point{} + std::chrono::hours(1);
    pc::KeyPress a{'a', 0x1E};
    repeat.press(30, a, t0);
    EXPECT_FALSE(repeat.repeat_due(t0 + milliseconds(249), 0x00));
    EXPECT_TRUE(repeat.repeat_due(t0 + milliseconds(250), 0x00));
    EXPECT_EQ(repeat.key().scan, 0x1E);
    EXPECT_FALSE(repeat.repeat_due(t0 + milliseconds(270), 0x00));  // 33 ms period
    // The second repeat falls due at 250 + 33.336 = 283.336 ms.
    EXPECT_TRUE(repeat.repeat_due(t0 + milliseconds(284), 0x00));
    // A stall: one repeat, not a burst of the missed ones.
    EXPECT_TRUE(repeat.repeat_due(t0 + milliseconds(900), 0x00));
    EXPECT_FALSE(repeat.repeat_due(t0 + milliseconds(901), 0x00));
    repeat.release(31);  // another key: the held one goes on
    // More than a period has passed since the repeat at 900.
    EXPECT_TRUE(repeat.repeat_due(t0 + milliseconds(940), 0x00));
    repeat.release(30);
    EXPECT_FALSE(repeat.repeat_due(t0 + milliseconds(2000), 0x00));
}

TEST(Typematic, ANewKeyTakesOverTheRepeat) {
    TypematicRepeat repeat;
    auto t0 = TypematicRepeat::Clock::time_point{} + std::chrono::hours(1);
    repeat.press(30, {'a', 0x1E}, t0);
    repeat.press(48, {'b', 0x30}, t0 + milliseconds(400));
    // The first key would have been due at 500 ms; the second starts its own 500 ms delay at 400.
    EXPECT_FALSE(repeat.repeat_due(t0 + milliseconds(600), kDefaultTypematic));
    EXPECT_TRUE(repeat.repeat_due(t0 + milliseconds(900), kDefaultTypematic));
    EXPECT_EQ(repeat.key().character, 'b');
}

}  // namespace
}  // namespace voxar::host::sdl

/*
 * Decides from elapsed time alone, with no timer, whether the held key owes a repeat, so the
 * caller has to keep polling repeat_due.
 */
#include "host/sdl/typematic_repeat.h"

namespace voxar::host::sdl {

TypematicTiming TimingOf(uint8_t typematic) {
    // For 2Bh: delay 250 x 2 = 500 ms, period 11 x 2 x 4167 = 91674 us.
    int delay_steps = 1 + ((typematic >> 5) & 3);
    int mantissa = 8 + (typematic & 7);
    int exponent = (typematic >> 3) & 3;
    // The keyboard's period unit is 4.17 ms (its 240 Hz timebase).
    long long period_us = static_cast<long long>(mantissa) * (1 << exponent) * 4167;
    return {std::chrono::milliseconds(250 * delay_steps), std::chrono::microseconds(period_us)};
}

void TypematicRepeat::press(int id, pc::KeyPress key, Clock::time_point now) {
    held_ = Held{id, key, now, 0};
}

void TypematicRepeat::release(int id) {
    if (held_ && held_->id == id) held_.reset();
}

bool TypematicRepeat::repeat_due(Clock::time_point now, uint8_t typematic) {
    if (!held_) return false;
    TypematicTiming timing = TimingOf(typematic);
    auto held_for = now - held_->pressed;
    if (held_for < timing.delay) return false;
    // The 1 is the repeat due at the delay itself. Under 2Bh, 700 ms gives 1 + 2 = 3; storing 3
    // drops any missed ones.
    auto total = static_cast<int>(1 + (held_for - timing.delay) / timing.period);
    if (total <= held_->repeats_sent) return false;
    held_->repeats_sent = total;
    return true;
}

}  // namespace voxar::host::sdl

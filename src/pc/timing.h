#pragma once
// The one clock of the emulated PC: a count of PIT input ticks. Every other rate is an exact
// integer ratio of it, so nothing in the machine ever needs floating-point time.
#include <cstdint>

namespace voxar::pc {

using Tick = uint64_t;

// 14.31818 MHz crystal / 12.
inline constexpr uint32_t kPitInputHz = 1'193'182;

// One OPL2 output sample: 3.579545 MHz / 72 = 49716 Hz = exactly 24 PIT ticks.
inline constexpr Tick kTicksPerOplSample = 24;

// The cost of what a program does to the machine. These numbers are part of the contract:
// traces and golden files depend on them.
inline constexpr Tick kPortAccessTicks = 1;
inline constexpr Tick kSoftwareInterruptTicks = 12;  // INT n or a far call into a service
inline constexpr Tick kHardwareInterruptTicks = 12;  // entry and IRET of an IRQ handler

// VGA frame: 800 dots x 449 lines at 25.175 MHz (70.086 Hz). Retrace k (k >= 1) starts at tick
// floor(k * 359200 * 1193182 / 25175000); the fraction is reduced by 200 so that k * numerator
// stays inside 64 bits for years of virtual time.
inline constexpr uint64_t kFrameTicksNumerator = 1796ull * kPitInputHz;  // 2 142 954 872
inline constexpr uint64_t kFrameTicksDenominator = 125'875;
// The vertical sync pulse lasts 2 lines (1600 dots, 75.8 ticks).
inline constexpr Tick kRetraceTicks = 76;

constexpr Tick retrace_start(uint64_t k) {
    return k * kFrameTicksNumerator / kFrameTicksDenominator;
}

// The number of retraces that have started at or before tick t (retrace 0 does not exist).
constexpr uint64_t retraces_started_by(Tick t) {
    uint64_t k = t * kFrameTicksDenominator / kFrameTicksNumerator;
    while (retrace_start(k + 1) <= t)
        ++k;
    while (k > 0 && retrace_start(k) > t)
        --k;
    return k;
}

constexpr bool in_vertical_retrace(Tick t) {
    uint64_t k = retraces_started_by(t);
    return k > 0 && t < retrace_start(k) + kRetraceTicks;
}

}  // namespace voxar::pc

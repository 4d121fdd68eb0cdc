// The polling loops of cpu.h, worked out from the device's state between events instead of one
// port dispatch per read. literal_polls.cpp holds the loops as written, which these must equal.
#include <algorithm>

#include "pc/cpu.h"
#include "pc/pc.h"

namespace voxar::pc {

uint8_t Cpu::in_repeated(uint16_t port, uint32_t count) {
    uint8_t value = 0xFF;
    while (count > 0) {
        // Reads at now .. now + n - 1 see no event before them: the event at next_event() is
        // processed by the time that passes after the read before it, as in().
        const Tick now = pc_.now();
        const Tick next = pc_.next_event();
        if (next > now) {
            if (const auto steady = pc_.steady_read(port)) {
                const auto n = static_cast<uint32_t>(std::min<Tick>(count, next - now));
                value = *steady;
                count -= n;
                pc_.advance(n * kPortAccessTicks);
                continue;
            }
        }
        value = in(port);
        --count;
    }
    return value;
}

namespace {

bool Outside(uint8_t high, uint8_t from, uint8_t width) {
    return static_cast<uint8_t>(high - from) >= width;
}

// The first pair whose high byte is outside the window, the count read at the first high byte
// being `high0` and falling by `fall` a pair: counted from `from` x 256 modulo 65536, the count
// stays inside while that distance stays below width x 256, and the step that takes it below 0
// wraps it to at least 65536 - fall, outside any window of up to 255 values.
uint64_t FirstPairOutside(uint32_t high0, uint32_t fall, uint8_t from, uint8_t width) {
    const uint32_t distance = (high0 - from * 256u) & 0xFFFFu;
    if (distance >= width * 256u) return 0;
    if (fall == 0) return ~uint64_t{0};
    return distance / fall + 1;
}

}  // namespace

Cpu::CountPoll Cpu::poll_count(uint16_t port, uint8_t from, uint8_t width) {
    CountPoll poll;
    for (;;) {
        const Tick now = pc_.now();
        if (const auto run = pc_.count_run(port)) {
            // Pair j reads the low byte at now + 2j and the high byte at now + 2j + 1; whole
            // pairs before the phase ends and before the next event follow the run.
            const Tick end = std::min(run->end, pc_.next_event());
            const uint64_t pairs = end > now ? (end - now) / 2 : 0;
            if (pairs > 0) {
                const uint32_t high0 = run->value - run->step;
                const uint64_t stop = FirstPairOutside(high0, 2 * run->step, from, width);
                const uint64_t taken = std::min(pairs, stop + 1);
                const auto last = static_cast<uint32_t>(taken - 1);
                poll.low = static_cast<uint8_t>(run->value - 2 * run->step * last);
                poll.high = static_cast<uint8_t>((high0 - 2 * run->step * last) >> 8);
                poll.reads += 2 * taken;
                pc_.pit().advance_to(now + 2 * taken - 1);  // as the last read did
                pc_.advance(2 * taken * kPortAccessTicks);
                if (stop < pairs) return poll;
                continue;
            }
        }
        poll.low = in(port);
        poll.high = in(port);
        poll.reads += 2;
        if (Outside(poll.high, from, width)) return poll;
    }
}

}  // namespace voxar::pc

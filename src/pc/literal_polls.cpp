/*
 * Reads a port in plain loops, one IN at a time.
 */
#include "pc/literal_polls.h"

namespace voxar::pc {

uint8_t InRepeatedLiteral(Cpu& cpu, uint16_t port, uint32_t count) {
    // Stays FFh when `count` is zero and no port is read.
    uint8_t value = 0xFF;
    for (uint32_t i = 0; i < count; ++i)
        value = cpu.in(port);
    return value;
}

Cpu::CountPoll PollCountLiteral(Cpu& cpu, uint16_t port, uint8_t from, uint8_t width) {
    Cpu::CountPoll poll;
    for (;;) {
        poll.low = cpu.in(port);
        poll.high = cpu.in(port);
        poll.reads += 2;
        // The subtraction wraps: with `from` 10h and `width` 4, 10h to 13h keep polling, while 0Fh
        // gives FFh and ends it.
        if (static_cast<uint8_t>(poll.high - from) >= width) return poll;
    }
}

}  // namespace voxar::pc

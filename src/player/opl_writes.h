#pragma once
// Register writes to the OPL2 at 388h (index) and 389h (data), with the waits the chip needs
// between them on the older cards. The same routines serve the editors' previews.
#include <cstdint>

#include "pc/cpu.h"

namespace voxar::player {

inline constexpr uint16_t kOplIndexPort = 0x388;
inline constexpr uint16_t kOplDataPort = 0x389;

// Unless noDelay is 1: six reads of the status port (388h), as the chip asks after an index.
void OplWaitAfterIndex(pc::Cpu& cpu, uint8_t noDelay);
// Unless noDelay is 1: polls PIT channel 0's count through port 40h (low, then high byte, no
// latch) until its high byte is neither the first one seen, h, nor h + 1. Counting down by 2 a
// tick in mode 3, that ends when the count drops past the next multiple of 256 (at most 128
// ticks, about 107 us), or at the reload of a half-cycle.
void OplWaitAfterData(pc::Cpu& cpu, uint8_t noDelay);
// Index, wait, value, wait.
void OplWriteRegister(pc::Cpu& cpu, uint8_t noDelay, uint8_t reg, uint8_t value);

}  // namespace voxar::player

#pragma once
// The polling loops of Cpu::in_repeated and Cpu::poll_count as a program writes them, one IN at
// a time: the reference those primitives must equal read for read.
#include <cstdint>

#include "pc/cpu.h"

namespace voxar::pc {

uint8_t InRepeatedLiteral(Cpu& cpu, uint16_t port, uint32_t count);
Cpu::CountPoll PollCountLiteral(Cpu& cpu, uint16_t port, uint8_t from, uint8_t width);

}  // namespace voxar::pc

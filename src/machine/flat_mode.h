#pragma once
// Flat real mode: the processor stays in real mode, but DS, ES, FS and GS keep the 4 GB limit
// loaded during one brief trip through protected mode, so a segment register holding 0 and a
// 32-bit offset reach every linear address (the extended-memory block included).
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

// Bit 0 (protection enable) of the machine status word: 1 when the processor already runs in
// protected or virtual-86 mode (an expanded-memory manager, a multitasker), else 0.
uint16_t QueryCpuMode(pc::Machine& pc);

// Raises the limits of DS, ES, FS and GS to 4 GB. Builds the descriptor table (null, 16-bit code
// 08h and data 10h based on this library's segment, 4 GB data 18h) and its table-register image
// in the service segment, then, with interrupts disabled and the NMI masked through port 70h bit
// 7 for the whole trip, does the protected-mode round trip and restores port 70h and the flags.
// ES and FS are not preserved and GS is 0 afterwards.
void EnterFlatMode(pc::Machine& pc);

}  // namespace voxar::machine

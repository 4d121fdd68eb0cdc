#pragma once
// The wait that paces all animation: returns once a vertical retrace has begun and ended.
#include "pc/machine.h"

namespace voxar::machine {

// Polls the VGA input status register (the CRT controller base port from the BIOS data area word
// at 0040:0063, plus 6: 3DAh on colour adapters) until bit 3 (vertical retrace) reads 1, then
// until it reads 0. Interrupts that fall due on the way run as they would during the polling; a
// retrace shorter than an interrupt handler can be missed, and the wait then ends a frame later.
void WaitRetraceEnd(pc::Machine& pc);

}  // namespace voxar::machine

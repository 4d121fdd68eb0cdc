#pragma once
// The wait that paces all animation: returns once a vertical retrace has begun and ended.
#include <functional>

#include "pc/machine.h"

namespace voxar::machine {

// Polls the VGA input status register (the CRT controller base port from the BIOS data area word
// at 0040:0063, plus 6: 3DAh on colour adapters) until bit 3 (vertical retrace) reads 1, then
// until it reads 0. Interrupts that fall due on the way run as they would during the polling; a
// retrace shorter than an interrupt handler can be missed, and the wait then ends a frame later.
void WaitRetraceEnd(pc::Machine& pc);

// Waits for `starts` starts of a vertical retrace: in turn until bit 3 of the input status
// register reads 0, then 1, `starts` times, asking `stop` before every read. Gives false, at the
// tick the polling loop would, as soon as `stop` says true; true after the last start. `stop` may
// change only through what interrupts do (the play position a timer handler moves), so it is
// asked again after every interrupt rather than before each of the reads in between.
bool WaitRetraceStarts(pc::Machine& pc, int starts, const std::function<bool()>& stop);

}  // namespace voxar::machine

#pragma once
// The toolkit's way into DOS (interrupt 21h through CallInterrupt), shared by the file routines
// and the file selector: one call with the registers DOS functions take, and the place where a
// path waits for DOS in conventional memory.
#include <cstdint>
#include <string_view>

#include "machine/interrupt_call.h"
#include "pc/machine.h"

namespace voxar::ui {

// INT 21h with AX, BX, CX and DS:DX as given; the registers and flags as DOS left them.
machine::RegisterBlock CallDos(pc::Machine& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                               uint16_t ds = 0, uint16_t dx = 0);

// Copies path (at most its first 200 characters) zero-terminated into the toolkit's path buffer
// and returns its offset in the toolkit's data segment (work::kSegment), for DS:DX.
uint16_t StageDosPath(pc::Machine& pc, std::string_view path);

}  // namespace voxar::ui

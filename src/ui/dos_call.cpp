/*
 * Issues DOS calls through the interrupt 21h register block and puts path names where DOS can read
 * them. A path is staged first, and the returned offset then goes into DX with work::kSegment in
 * DS.
 */
#include "ui/dos_call.h"

#include <algorithm>

#include "machine/far_memory.h"
#include "pc/dos_functions.h"
#include "ui/work_buffers.h"

namespace voxar::ui {

machine::RegisterBlock CallDos(pc::Machine& pc, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t ds,
                               uint16_t dx) {
    machine::RegisterBlock r;
    r.AX = ax;
    r.BX = bx;
    r.CX = cx;
    r.DX = dx;
    r.DS = ds;
    r.NumberOrFlags = pc::kDosInterrupt;
    machine::CallInterrupt(pc, r);
    return r;
}

// There is one buffer, so each call overwrites the path before it. A longer path is cut without
// notice, and the closing zero takes one byte beyond the maximum length.
uint16_t StageDosPath(pc::Machine& pc, std::string_view path) {
    const size_t length = std::min<size_t>(path.size(), work::kFileNameMaxLength);
    for (size_t i = 0; i < length; ++i)
        machine::FarWriteByte(pc, work::kSegment, static_cast<uint16_t>(work::kFileNameBuffer + i),
                              static_cast<uint8_t>(path[i]));
    machine::FarWriteByte(pc, work::kSegment, static_cast<uint16_t>(work::kFileNameBuffer + length),
                          0);
    return work::kFileNameBuffer;
}

}  // namespace voxar::ui

/*
 * Sets the video mode by filling a register block and raising the video BIOS interrupt through
 * CallInterrupt.
 */
#include "machine/video_mode.h"

#include "machine/interrupt_call.h"

namespace voxar::machine {

namespace {
constexpr uint8_t kVideoBios = 0x10;
}  // namespace

void SetVideoMode(pc::Machine& pc, uint8_t mode) {
    RegisterBlock r;
    r.AX = mode;  // AH = 0: set mode
    r.NumberOrFlags = kVideoBios;
    CallInterrupt(pc, r);
}

}  // namespace voxar::machine

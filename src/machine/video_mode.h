#pragma once
// The video mode, set through the video BIOS (interrupt 10h, AH = 0, AL = mode): 13h for the
// picture screen, 6 then 3 to leave it for text mode.
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

void SetVideoMode(pc::Machine& pc, uint8_t mode);

}  // namespace voxar::machine

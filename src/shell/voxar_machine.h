#pragma once
// The PC the tracker runs on, as its host sets it up: the program's own file, with its pictures,
// on a drive of its own, and the path DOS hands the program, so that it starts from any directory.
#include "pc/pc.h"

namespace voxar::shell {

pc::PcConfig VoxarMachineConfig(pc::PcConfig base = {});

}  // namespace voxar::shell

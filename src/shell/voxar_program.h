#pragma once
// The entry of the tracker program: runs it on the emulated PC until it ends through DOS or the
// frontend stops the machine (both unwind with the exceptions of pc/unwind.h).
#include "pc/machine.h"

namespace voxar::shell {

// The name under which the program image is presented to DOS.
inline constexpr const char* kProgramImageName = "VOXAR2_4.EXE";

void RunVoxar(pc::Machine& pc);

}  // namespace voxar::shell

#pragma once
// The start-up check of the program's own file: the picture blocks after the DOS stub must be
// exactly those the program was built with. A damaged or missing file ends the program with a
// message on standard error and exit code 1, never with a black screen.
#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::shell {

void CheckProgramImage(pc::Machine& pc, const state::AppState& state);

}  // namespace voxar::shell

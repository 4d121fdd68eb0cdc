#pragma once
// The ABOUT page: the effect commands and the hot keys written over the pattern area, until a
// left click on its EXIT button.
#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::shell {

// Returns after a left click on EXIT (every other event is ignored, keys included), with rows
// 119..199 given back from the main picture and the lit toggle icons lit again.
void HelpScreen(pc::Machine& pc, state::AppState& state);

}  // namespace voxar::shell

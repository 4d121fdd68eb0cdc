#pragma once
// The entry of the tracker program: runs it on the emulated PC until it ends through DOS or the
// frontend stops the machine (both unwind with the exceptions of pc/unwind.h).
#include <functional>

#include "pc/machine.h"
#include "player/player.h"
#include "state/app_state.h"

namespace voxar::shell {

// The name under which the program image is presented to DOS.
inline constexpr const char* kProgramImageName = "VOXAR2_4.EXE";

void RunVoxar(pc::Machine& pc);

// The same start-up, with `mainScreen` in the place of MainLoop: for tests that show one screen
// or dialog of the program on the main screen as start-up leaves it.
using MainScreen = std::function<void(pc::Machine&, state::AppState&, player::Player&)>;
void RunVoxarWith(pc::Machine& pc, const MainScreen& mainScreen);

}  // namespace voxar::shell

#pragma once
// The main screen's event loop: every click and shortcut key becomes an action of the panel,
// the device column, the menu, the NAME field or a toggle icon. It never returns by itself; the
// program ends through the quit (or the frontend stops the machine).
#include <cstdint>

#include "pc/machine.h"
#include "player/player.h"
#include "state/app_state.h"

namespace voxar::shell {

// `engine` is the program's one playback engine, for the play screens.
[[noreturn]] void MainLoop(pc::Machine& pc, state::AppState& state, player::Player& engine);

// The pieces of one turn, for the loop and for tests that drive them one at a time.
void DispatchMenuItem(pc::Machine& pc, state::AppState& state, player::Player& engine, int item);
void RunFieldAction(pc::Machine& pc, state::AppState& state, int row, int arrow);
void ChooseDevice(pc::Machine& pc, state::AppState& state, int device);
void EditName(pc::Machine& pc, state::AppState& state);
void FlipToggleIcon(pc::Machine& pc, state::AppState& state, int icon);
// XORs the chosen-device mark of device 1..6 (SPK..GUS); any other value marks nothing.
void HighlightDevice(pc::Machine& pc, int device);

}  // namespace voxar::shell

#pragma once
// The two play modes of the main screen. Both start the engine for OutputDevice, pace a frame
// loop by the vertical retrace that shows the position and pattern numbers and animates the
// meters as DisplayFlags asks, and return on Escape with the player stopped and every meter bar
// faded to the background. Nothing on the screen changes but what DisplayFlags asks for.
#include "pc/machine.h"
#include "player/player.h"
#include "state/app_state.h"

namespace voxar::screens {

// DisplayFlags bits, one per toggle icon.
inline constexpr uint16_t kAnimateMeters = 1u << 0;
inline constexpr uint16_t kShowNumbers = 1u << 1;
inline constexpr uint16_t kShowPatternView = 1u << 2;

// From CurrentPosition on through the order list; CurrentPosition follows the engine.
void PlaySong(pc::Machine& pc, state::AppState& state, player::Player& engine);
// The pattern at CurrentPosition over and over: whenever the engine moves to another position
// the player is started again there. CurrentPosition keeps its value.
void PlayPattern(pc::Machine& pc, state::AppState& state, player::Player& engine);

}  // namespace voxar::screens

#pragma once
// The repeat of a held arrow button, shared by every screen with arrows: counted in display
// frames, never in wall-clock time.
#include <functional>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::ui {

// Frames from the first step to the second, and between the later ones.
inline constexpr int kRepeatDelayFrames = 21;
inline constexpr int kRepeatPeriodFrames = 6;

// Called after an arrow's first step: while the left button stays held, steps again after
// kRepeatDelayFrames frames and then after every kRepeatPeriodFrames. The button is read at once
// and after every frame; it going up ends the repeat.
void RepeatWhileHeld(pc::Machine& pc, const state::AppState& state,
                     const std::function<void()>& step);

}  // namespace voxar::ui

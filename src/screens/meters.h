#pragma once
// The fourteen level meters are animated by palette alone: bar d (1..14) is drawn with entries
// 16d (bottom band) .. 16d + 15 (top band), and lighting or decaying a bar rewrites those
// entries, always through PaletteShadow first and then to the DAC.
#include "pc/machine.h"
#include "player/player.h"
#include "state/app_state.h"

namespace voxar::screens {

inline constexpr int kMeterBars = 14;

// The colours of a fully lit bar, bottom to top: palette entries 16..31 as loaded.
void CaptureMeterRamp(state::AppState& state);
void MeterLight(pc::Machine& pc, state::AppState& state, int bar);
// One band down: every entry takes the colour of the one above it, the top the background's.
void MeterDecay(pc::Machine& pc, state::AppState& state, int bar);
// One frame of the meters with `bars` bars in use: bar d (1..bars) shows the engine's note slot
// bars - d, lit fully by a note since the last frame, else one band further down.
void UpdateMeters(pc::Machine& pc, state::AppState& state, player::Player& engine, int bars);
// 16 times: two frames, then every bar one band down; afterwards all bars show the background.
void MeterFadeOut(pc::Machine& pc, state::AppState& state);

}  // namespace voxar::screens

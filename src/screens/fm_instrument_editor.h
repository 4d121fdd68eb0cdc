#pragma once
// The FM instrument editor: the instrument panel of the widget picture over the lower screen
// (rows 119..199), the kind switch, fourteen arrow fields of the instrument's synthesizer values
// (written into the song at once) and a keyboard test on channel 0. EXIT gives the lower screen
// back from the main picture, with the toggle icons marked as before.
#include <cstdint>

#include "pc/machine.h"
#include "screens/note_preview.h"
#include "state/app_state.h"

namespace voxar::screens {

// `instrument` counts from 1 (the caller passes CurrentInstrument).
void EditFmInstrument(pc::Machine& pc, state::AppState& state, int16_t& instrument,
                      const OplWrite& write);

}  // namespace voxar::screens

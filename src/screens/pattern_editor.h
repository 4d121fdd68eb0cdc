#pragma once
// The pattern editor: notes, instrument numbers and effects typed into the pattern at the current
// position, with the keyboard only, each note heard at once (the PC speaker for device 1, else
// channel 0 of the FM synthesizer with the current instrument). Every change goes straight into
// the song; Esc silences the preview and leaves.
#include "pc/machine.h"
#include "screens/note_preview.h"
#include "state/app_state.h"

namespace voxar::screens {

void EditPattern(pc::Machine& pc, state::AppState& state, const OplWrite& write);

}  // namespace voxar::screens

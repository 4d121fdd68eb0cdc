#pragma once
// The values of the main screen's status panel, the octave and the name line. The labels, boxes
// and arrows are part of the main picture; these only write the values into their boxes.
#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::screens {

// Panel rows with a value (0..7): POSITION, LENGTH, PATTERN, NUM PATT, RESTART, INSTRUM,
// NB INSTR, FM VOICE.
enum PanelRow : int {
    kPositionRow = 0,
    kLengthRow,
    kPatternRow,
    kPatternCountRow,
    kRestartRow,
    kInstrumentRow,
    kInstrumentCountRow,
    kVoicesRow,
};

void ShowPanelValue(pc::Machine& pc, const state::AppState& state, int row);
void ShowOctave(pc::Machine& pc, const state::AppState& state);
// Where the NAME field's 20 bytes lie: the song's name while no instrument is chosen, else the
// current instrument's.
uint32_t NameFieldAddress(const state::AppState& state);
// Those bytes as text: zero bytes are skipped, not taken as the end.
std::string ReadNameField(pc::Machine& pc, const state::AppState& state);
void ShowNameField(pc::Machine& pc, const state::AppState& state);
// All of the above, in panel order, then the octave and the name.
void ShowStatusPanel(pc::Machine& pc, const state::AppState& state);

}  // namespace voxar::screens

#pragma once
// The two-button window that asks a question or gives a message and waits for OK or CANCEL, and
// the quit confirmation built on it, the one normal way out of the program.
#include <cstdint>
#include <string_view>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::shell {

inline constexpr uint16_t kAnswerOk = 1;
inline constexpr uint16_t kAnswerCancel = 2;

// Shows the window over the screen, waits for O, C or a click on OK or CANCEL, gives the screen
// back as it was and returns the answer. The message is cut into 15-character lines, each trimmed
// of blanks and centred.
uint16_t MessageDialog(pc::Machine& pc, state::AppState& state, std::string_view title,
                       std::string_view message);

// "ARE YOU SURE ?": CANCEL returns; OK gives the extended memory back, returns the display to
// text mode and ends the program.
void ConfirmQuit(pc::Machine& pc, state::AppState& state);

}  // namespace voxar::shell

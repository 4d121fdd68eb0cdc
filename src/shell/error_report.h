#pragma once
// The run-time error report: every failure of a running operation becomes one line on the STATUS
// line, and the operation goes on with its next step. Faults the machine refuses (an access
// outside memory, a service misused) arrive here too, with numbers of their own (200 and up).
#include <cstdint>
#include <string>

#include "pc/pc.h"
#include "state/app_state.h"

namespace voxar::shell {

// "VX-DOS: ERROR N° 53 FOUND!", the degree sign being code F8h.
std::string ErrorMessage(uint16_t error_number);

// Installs the report as the program's error handler and as the machine's fault sink.
void InstallErrorReport(pc::Pc& pc, state::AppState& state);

}  // namespace voxar::shell

#pragma once
// The run-time error report: every failure of a running operation becomes one line on the STATUS
// line, and the operation goes on with its next step. Faults the machine refuses (an access
// outside memory, a service misused) arrive here too, with numbers of their own (200 and up).
#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::shell {

// "VX-DOS: ERROR N° 53 FOUND!", the degree sign being code F8h.
std::string ErrorMessage(uint16_t error_number);

// The report installed as the program's error handler and as the machine's fault sink, for as
// long as this object lives: the sink goes with it, so no fault reaches a state record that no
// longer exists once the program has ended.
class InstalledErrorReport {
  public:
    InstalledErrorReport(pc::Machine& pc, state::AppState& state);
    ~InstalledErrorReport();
    InstalledErrorReport(const InstalledErrorReport&) = delete;
    InstalledErrorReport& operator=(const InstalledErrorReport&) = delete;

  private:
    pc::Faults& faults_;
};

}  // namespace voxar::shell

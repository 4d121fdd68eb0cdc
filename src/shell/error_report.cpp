#include "shell/error_report.h"

namespace voxar::shell {

std::string ErrorMessage(uint16_t error_number) {
    return "VX-DOS: ERROR N\xF8 " + std::to_string(error_number) + " FOUND!";
}

InstalledErrorReport::InstalledErrorReport(pc::Machine& pc, state::AppState& state)
    : faults_(pc.memory().faults()) {
    // A later error replaces an earlier one until the main loop shows the line.
    state.ReportError = [&state](uint16_t error_number) {
        state.StatusMessage = ErrorMessage(error_number);
    };
    faults_.set_sink(state.ReportError);
}

InstalledErrorReport::~InstalledErrorReport() {
    faults_.set_sink({});
}

}  // namespace voxar::shell

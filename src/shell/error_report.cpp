#include "shell/error_report.h"

namespace voxar::shell {

std::string ErrorMessage(uint16_t error_number) {
    return "VX-DOS: ERROR N\xF8 " + std::to_string(error_number) + " FOUND!";
}

void InstallErrorReport(pc::Pc& pc, state::AppState& state) {
    // A later error replaces an earlier one until the main loop shows the line.
    state.ReportError = [&state](uint16_t error_number) {
        state.StatusMessage = ErrorMessage(error_number);
    };
    pc.set_error_sink(state.ReportError);
}

}  // namespace voxar::shell

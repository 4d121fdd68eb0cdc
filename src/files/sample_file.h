#pragma once
// The sample file (SPL): one 64-byte instrument record, name and sound parameters, behind the
// header "VSPL", 45 blanks, 1Ah, and before the trailer. It does not say which instrument it came
// from: both operations work on CurrentInstrument, and do nothing at all while it is 0.
#include <string_view>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::files {

inline constexpr std::string_view kSampleMagic = "VSPL";

// The record of the current instrument as a sample file, saved in one piece (save_file.h).
void SaveSampleFile(pc::Machine& pc, state::AppState& state, std::string_view name);
// The file's record over the current instrument's. A header that differs in any byte, or a file
// that ends before its record does, changes nothing.
void LoadSampleFile(pc::Machine& pc, state::AppState& state, std::string_view name);

}  // namespace voxar::files

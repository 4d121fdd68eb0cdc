#pragma once
// Every save of the program: one create, the writes, one close. The emulated DOS holds the new
// file back until the close and then puts it in place of the old one in one step; a file with a
// short write (a full disk) is thrown away there. So on any failure the old file stays byte for
// byte, and StatusMessage says what went wrong in the save's own words.
#include <cstdint>
#include <functional>
#include <string_view>

#include "files/file_messages.h"
#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::files {

// `write` puts the file's bytes through the handle; false at the first short write.
// True when the file was saved whole.
bool SaveFile(pc::Machine& pc, state::AppState& state, std::string_view name,
              const SaveMessages& messages, const std::function<bool(uint16_t handle)>& write);

}  // namespace voxar::files

#pragma once
// Runs the real voxar executable the way a user's shell does, in a scratch folder.
#include <string>

#include "test_files.h"

namespace voxar::host::testing {

struct Outcome {
    int status = -1;  // the exit status; -1 when a signal ended it
    std::string out, err;
};

// Runs voxar in `folder` (its DOS current directory) with the given arguments (shell words).
// `shell_setup` runs first in the same shell (environment); `wrapper` runs voxar (timeout).
Outcome RunVoxar(const ScratchFolder& folder, const std::string& arguments,
                 const std::string& shell_setup = "", const std::string& wrapper = "");

}  // namespace voxar::host::testing

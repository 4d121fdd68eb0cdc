#pragma once
// Runs a DOS program in this process on a headless Pc, its input given as a sequence of script
// parts: each part's script runs to its end, then its `then` looks at the machine at that instant,
// before the next part's script starts.
#include <functional>
#include <string>
#include <vector>

#include "host/run_program.h"
#include "pc/pc.h"

namespace voxar::host::testing {

struct Part {
    std::string script;
    std::function<void(pc::Pc&)> then;
};

struct PartsRun {
    int status = -1;
    std::string out;  // what the program wrote in text mode
};

// A part whose script cannot be parsed, or whose waits time out, fails the test and ends the run.
PartsRun RunInParts(pc::Pc& pc, std::vector<Part> parts, const Program& program);

}  // namespace voxar::host::testing

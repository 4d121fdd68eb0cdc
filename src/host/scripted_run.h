#pragma once
// One call for tests and tools that run a program in-process on the headless frontend: parse the
// script, run, finish the captures.
#include <optional>
#include <string_view>

#include "host/headless_frontend.h"
#include "host/run_program.h"
#include "host/script.h"
#include "pc/pc.h"

namespace voxar::host {

struct ScriptedRun {
    int status = 0;                           // as RunProgram gives it; 2 for a bad script
    std::optional<ScriptError> script_error;  // set when the script was refused (nothing ran)
};

ScriptedRun RunScripted(pc::Pc& pc, std::string_view script, const Program& program,
                        HeadlessCaptures captures = {}, HeadlessOutput output = {});

}  // namespace voxar::host

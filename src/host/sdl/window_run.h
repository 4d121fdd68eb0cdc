#pragma once
// A run on the desktop frontend, as the launcher starts it. SDL stays behind this call.
#include <optional>
#include <string>

#include "host/host_options.h"
#include "host/run_program.h"
#include "pc/pc.h"

namespace voxar::host::sdl {

// The program's exit status, or nothing (with the reason in `error`) when there is no display
// to open a window on: the caller then runs it on the console frontend.
std::optional<int> RunWindowed(pc::Pc& pc, const HostOptions& options, const Program& program,
                               const std::string& program_name, std::string& error);

}  // namespace voxar::host::sdl

#pragma once
// The standalone player's real-time runs: the sound on the audio device and the key from the
// terminal it was started in, or from a small window when no terminal is attached.
#include <optional>
#include <string>

#include "host/host_options.h"
#include "host/run_program.h"
#include "pc/pc.h"

namespace voxar::host::sdl {

// The exit status, or nothing (with the reason in `error`) when there is neither a terminal on
// standard input nor a display to open the window on.
std::optional<int> RunPlayer(pc::Pc& pc, const HostOptions& options, const Program& program,
                             const std::string& program_name, std::string& error);

}  // namespace voxar::host::sdl

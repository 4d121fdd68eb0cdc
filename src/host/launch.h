#pragma once
// What main() of a program does once its options are parsed: builds the PC, picks the frontend
// the options ask for, runs the program and returns its exit status.
#include <functional>
#include <optional>
#include <string>

#include "host/host_options.h"
#include "host/run_program.h"
#include "pc/pc.h"

namespace voxar::host {

// A windowed frontend, as main() hands it in: the program's exit status, or nothing (with the
// reason in `error`) when there is no display. The launcher then runs the program in the terminal
// until it sets the picture mode (host/no_display.h). Passing it in keeps this library free of
// the frontend's libraries.
using WindowedRun =
    std::function<std::optional<int>(pc::Pc& pc, const HostOptions& options, const Program& program,
                                     const std::string& program_name, std::string& error)>;

// A bad or unreadable script, or a capture file that cannot be created, ends the run before it
// starts with exit status 2 and a message on standard error. Without `windowed` (a build with no
// desktop frontend) a run that is not headless goes to the terminal as when there is no display.
int Launch(const HostOptions& options, const pc::PcConfig& config, const Program& program,
           const std::string& program_name, const WindowedRun& windowed = {});

}  // namespace voxar::host

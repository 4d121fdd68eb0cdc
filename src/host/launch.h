#pragma once
// What main() of a program does once its options are parsed: builds the PC, picks the frontend
// the options ask for, runs the program and returns its exit status.
#include <string>

#include "host/host_options.h"
#include "host/run_program.h"
#include "pc/pc.h"

namespace voxar::host {

// A bad or unreadable script, or a capture file that cannot be created, ends the run before it
// starts with exit status 2 and a message on standard error.
int Launch(const HostOptions& options, const pc::PcConfig& config, const Program& program,
           const std::string& program_name);

}  // namespace voxar::host

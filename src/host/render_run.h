#pragma once
// What the standalone player's main() does for --render and --vgm: opens the outputs (a file that
// cannot be created ends it with status 2 and a message, before anything runs), builds the PC and
// renders the song on the render frontend.
#include <string>

#include "host/host_options.h"
#include "host/run_program.h"
#include "pc/pc.h"

namespace voxar::host {

int RunRender(const HostOptions& options, const pc::PcConfig& config, const Program& program,
              const std::string& program_name);

}  // namespace voxar::host

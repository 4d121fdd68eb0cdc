#pragma once
// The host's run loop: runs a DOS program on a Pc under a frontend until the program ends
// through DOS, returns, or the frontend stops the machine.
#include <functional>

#include "host/host_frontend.h"
#include "pc/pc.h"

namespace voxar::host {

using Program = std::function<void(pc::Machine&)>;

// Returns the exit status: the program's DOS exit code, 0 when it returned or the frontend
// stopped it, or whatever the frontend's finish() makes of that.
int RunProgram(pc::Pc& pc, HostFrontend& frontend, const Program& program);

}  // namespace voxar::host

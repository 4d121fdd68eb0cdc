#pragma once
// A frontend as the host's run loop drives it: the emulated PC's callbacks plus the moments
// before the program starts and after it has stopped.
#include "pc/frontend.h"

namespace voxar::host {

class HostFrontend : public pc::Frontend {
  public:
    // At tick 0, before the program runs. May stop the machine (throw pc::MachineStopped).
    virtual void before_program() {}
    // After the program ended with `status`: completes captures and output. Returns the run's
    // exit status, which is `status` unless the frontend itself failed.
    virtual int finish(int status) { return status; }
};

}  // namespace voxar::host

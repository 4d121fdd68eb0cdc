/*
 * Attaches the frontend, runs the program and turns each of its expected endings into a status.
 */
#include "host/run_program.h"

#include "pc/unwind.h"

namespace voxar::host {

int RunProgram(pc::Pc& pc, HostFrontend& frontend, const Program& program) {
    pc.set_frontend(&frontend);
    int status = 0;
    try {
        frontend.before_program();
        program(pc);
    } catch (const pc::MachineStopped&) {
        status = 0;
    } catch (const pc::ProgramExited& exited) {
        status = exited.exit_code;
    }
    // The frontend is still attached here, and its answer replaces the status.
    status = frontend.finish(status);
    pc.set_frontend(nullptr);
    return status;
}

}  // namespace voxar::host

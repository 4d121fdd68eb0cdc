/*
 * Puts a question in AX, calls the program's routine and reads AX back.
 */
#include "host/sdl/quit_query.h"

namespace voxar::host::sdl {

bool ProgramHasSong(pc::Pc& pc) {
    pc::Registers regs;
    regs.ax = kQuitQuery;
    pc.call_routine(pc.cpu().vector(kQuitQueryVector), regs);
    return regs.ax == kAnswerSongPresent;
}

}  // namespace voxar::host::sdl

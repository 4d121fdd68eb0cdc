#include "shell/voxar_program.h"

namespace voxar::shell {

void RunVoxar(pc::Pc& pc) {
    // Start-up grows here as its pieces land; the program ends through DOS like any other.
    pc::Registers regs;
    regs.ax = 0x4C00;
    pc.cpu().interrupt(0x21, regs);
}

}  // namespace voxar::shell

#include "shell/voxar_program.h"

#include "machine/memory_manager.h"
#include "machine/text_dialog.h"
#include "machine/typematic.h"

namespace voxar::shell {

void RunVoxar(pc::Pc& pc) {
    machine::MemoryManagerState memory;
    machine::StartFlatMemory(pc, memory, [&pc](std::string_view title, std::string_view message) {
        return machine::TextModeMessageDialog(pc, title, message);
    });
    machine::SetFastTypematic(pc);

    // The picture screen and the main loop follow here. Until they exist the start-up ends as the
    // quit does: the block goes back to the driver and the program returns to DOS.
    machine::StopFlatMemory(pc, memory);
    pc::Registers regs;
    regs.ax = 0x4C00;
    pc.cpu().interrupt(0x21, regs);
}

}  // namespace voxar::shell

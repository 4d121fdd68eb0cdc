#include "shell/host_quit_hook.h"

namespace voxar::shell {

namespace {
constexpr uint8_t kBreakVector = 0x23;
constexpr uint16_t kHostQuery = 0x5651;  // "VQ"
}  // namespace

InstalledHostQuitHook::InstalledHostQuitHook(pc::Machine& pc, const state::AppState& state)
    : cpu_(pc.cpu()), previous_(cpu_.vector(kBreakVector)) {
    cpu_.set_vector(kBreakVector, cpu_.install_routine([&state](pc::Registers& regs) {
        // A song exists once an output device is chosen: choosing it again discards the song.
        if (regs.ax == kHostQuery) regs.ax = state.OutputDevice != 0 ? 1 : 0;
    }));
}

InstalledHostQuitHook::~InstalledHostQuitHook() {
    cpu_.set_vector(kBreakVector, previous_);
}

}  // namespace voxar::shell

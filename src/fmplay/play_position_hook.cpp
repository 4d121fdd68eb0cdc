/*
 * Answers the host's position query from the running player engine. The constructor keeps the
 * vector it finds and installs a routine that reads the engine afresh on each query; the
 * destructor puts the vector back, so the engine and the machine must outlive the object.
 */
#include "fmplay/play_position_hook.h"

#include <algorithm>

namespace voxar::fmplay {

InstalledPlayPositionHook::InstalledPlayPositionHook(pc::Machine& machine,
                                                     const player::Player& engine,
                                                     pc::FarPointer song_name)
    : cpu_(machine.cpu()), previous_(cpu_.vector(kHostQueryVector)) {
    pc::Cpu& cpu = cpu_;
    cpu_.set_vector(
        kHostQueryVector, cpu_.install_routine([&cpu, &engine, song_name](pc::Registers& regs) {
            if (regs.ax != kPlayPositionQuery) return;
            const pc::Tick since = cpu.now() - engine.LastRestartEntryTick();
            // Clamped before the split, so a long wait reads as the maximum; 12345h ticks give DX
            // = 1, SI = 2345h.
            const auto ticks = static_cast<uint32_t>(std::min<pc::Tick>(since, 0xFFFFFFFFu));
            regs.ax = engine.QueryPlayPosition();
            regs.bx = engine.QueryPlayRow();
            regs.cx = engine.QueryRestartReturns();
            regs.bp = engine.QueryRestartEntries();
            regs.dx = static_cast<uint16_t>(ticks >> 16);
            regs.si = static_cast<uint16_t>(ticks);
            regs.es = song_name.segment;
            regs.di = song_name.offset;
        }));
}

InstalledPlayPositionHook::~InstalledPlayPositionHook() {
    cpu_.set_vector(kHostQueryVector, previous_);
}

}  // namespace voxar::fmplay

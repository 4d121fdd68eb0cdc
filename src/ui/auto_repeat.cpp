#include "ui/auto_repeat.h"

#include <cstdint>

#include "machine/retrace.h"
#include "ui/mouse.h"

namespace voxar::ui {

namespace {

bool LeftHeld(pc::Machine& pc, const state::AppState& state) {
    uint16_t buttons = 0;
    ReadButtons(pc, state, buttons);
    return (buttons & kLeftButtonBit) != 0;
}

// Waits up to `frames` frames while the left button stays held; true when it was held throughout.
bool HeldFor(pc::Machine& pc, const state::AppState& state, int frames) {
    for (int f = 0; f < frames; ++f) {
        machine::WaitRetraceEnd(pc);
        if (!LeftHeld(pc, state)) return false;
    }
    return true;
}

}  // namespace

void RepeatWhileHeld(pc::Machine& pc, const state::AppState& state,
                     const std::function<void()>& step) {
    if (!LeftHeld(pc, state)) return;
    if (!HeldFor(pc, state, kRepeatDelayFrames)) return;
    for (;;) {
        step();
        if (!HeldFor(pc, state, kRepeatPeriodFrames)) return;
    }
}

}  // namespace voxar::ui

/*
 * Turns each mouse request into one interrupt 33h call: Call loads the registers and hands back
 * the block afterwards, and the read functions pick their results from it. MouseReset has to run
 * first, because ReadButtons relies on the MousePresent it sets; the other functions call the
 * driver without consulting it.
 */
#include "ui/mouse.h"

#include "machine/interrupt_call.h"

namespace voxar::ui {

namespace {

constexpr uint8_t kMouseInterrupt = 0x33;
constexpr uint16_t kReset = 0x0000;
constexpr uint16_t kPositionAndButtons = 0x0003;
constexpr uint16_t kSetPosition = 0x0004;
constexpr uint16_t kPressCount = 0x0005;
constexpr uint16_t kHorizontalRange = 0x0007;
constexpr uint16_t kVerticalRange = 0x0008;
constexpr uint16_t kDriverInstalled = 0xFFFF;
constexpr uint16_t kDriverMaxX = 639;
constexpr uint16_t kDriverMaxY = 399;

machine::RegisterBlock Call(pc::Machine& pc, uint16_t function, uint16_t bx = 0, uint16_t cx = 0,
                            uint16_t dx = 0) {
    machine::RegisterBlock r;
    r.AX = function;
    r.BX = bx;
    r.CX = cx;
    r.DX = dx;
    r.NumberOrFlags = kMouseInterrupt;
    machine::CallInterrupt(pc, r);
    return r;
}

}  // namespace

void MouseReset(pc::Machine& pc, state::AppState& state) {
    if (Call(pc, kReset).AX != kDriverInstalled) {
        state.MousePresent = 0;
        return;
    }
    state.MousePresent = 1;
    // The ranges follow the reset because function 0 puts the driver back to its default ranges.
    SetMouseRange(pc, false, 0, kDriverMaxX);
    SetMouseRange(pc, true, 0, kDriverMaxY);
}

void ReadButtons(pc::Machine& pc, const state::AppState& state, uint16_t& buttons) {
    buttons = state.MousePresent ? Call(pc, kPositionAndButtons).BX : 0;
}

MousePosition ReadMousePosition(pc::Machine& pc) {
    const machine::RegisterBlock r = Call(pc, kPositionAndButtons);
    return {r.CX, r.DX};
}

void SetMousePosition(pc::Machine& pc, uint16_t x, uint16_t y) {
    Call(pc, kSetPosition, 0, x, y);
}

// The driver clears a button's count when it reports it, so a call returns the presses since the
// previous one and a dropped result loses them.
uint16_t ReadPressCount(pc::Machine& pc, uint16_t button) {
    return Call(pc, kPressCount, button).BX;
}

void SetMouseRange(pc::Machine& pc, bool vertical, uint16_t low, uint16_t high) {
    Call(pc, vertical ? kVerticalRange : kHorizontalRange, 0, low, high);
}

}  // namespace voxar::ui

#include "ui/events.h"

#include <algorithm>

#include "machine/retrace.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/pointer.h"

namespace voxar::ui {

namespace {

constexpr uint16_t kLeftButton = 0;
constexpr uint16_t kRightButton = 1;

void ClampIntoBounds(state::AppState& state) {
    const state::MouseBoundsRect& b = state.MouseBounds;
    state.MouseX = std::clamp(state.MouseX, b.MinX, b.MaxX);
    state.MouseY = std::clamp(state.MouseY, b.MinY, b.MaxY);
}

void MovePointer(state::AppState& state, int16_t dx, int16_t dy) {
    state.MouseX = static_cast<int16_t>(state.MouseX + dx);
    state.MouseY = static_cast<int16_t>(state.MouseY + dy);
    ClampIntoBounds(state);
}

// Moves the pointer or sets the event a key stands for; returns true for a letter.
bool ApplyKey(state::AppState& state, const std::string& key, uint16_t& event) {
    if (key == keys::kUp) MovePointer(state, 0, -kCursorKeyStep);
    if (key == keys::kDown) MovePointer(state, 0, kCursorKeyStep);
    if (key == keys::kLeft) MovePointer(state, -kCursorKeyStep, 0);
    if (key == keys::kRight) MovePointer(state, kCursorKeyStep, 0);
    if (key == "8") MovePointer(state, 0, -kDigitKeyStep);
    if (key == "2") MovePointer(state, 0, kDigitKeyStep);
    if (key == "4") MovePointer(state, -kDigitKeyStep, 0);
    if (key == "6") MovePointer(state, kDigitKeyStep, 0);
    if (key == keys::kHome) event = kEventLeftClick;
    if (key == keys::kEnd) event = kEventRightClick;
    if (key == std::string(1, keys::kEscape)) event = kEventEscape;
    if (key[0] >= 'A' && key[0] <= 'Z') {
        event = kEventLetter;
        return true;
    }
    return false;
}

// One turn's polling, until a key, a movement of the mouse or a press ends it.
void PollUntilTurnEnds(pc::Machine& pc, state::AppState& state, int16_t px, int16_t py,
                       uint16_t& event, std::string& keyText) {
    for (;;) {
        std::string key = ReadKey(pc);
        if (!key.empty()) {
            // Only the character is a letter to fold; the scan code after a 0 stays as it is.
            key[0] = UpperCase(key[0]);
            if (ApplyKey(state, key, event)) {
                keyText = key;
                return;
            }
            // Keep the driver where the keys put the pointer, so its next reading agrees.
            if (state.MousePresent)
                SetMousePosition(pc, static_cast<uint16_t>(2 * state.MouseX),
                                 static_cast<uint16_t>(2 * state.MouseY));
            return;
        }
        if (!state.MousePresent) continue;
        const MousePosition at = ReadMousePosition(pc);
        state.MouseX = static_cast<int16_t>(at.x / 2);
        state.MouseY = static_cast<int16_t>(at.y / 2);
        // A moving mouse ends the turn first; a press made meanwhile keeps its count and is
        // taken once the pointer stands where the mouse stopped.
        if (state.MouseX != px || state.MouseY != py) return;
        if (ReadPressCount(pc, kLeftButton) > 0) {
            event = kEventLeftClick;
            return;
        }
        if (ReadPressCount(pc, kRightButton) != 0) {
            event = kEventRightClick;
            return;
        }
    }
}

}  // namespace

void PollEvent(pc::Machine& pc, state::AppState& state, uint16_t& event, std::string& keyText) {
    ClampIntoBounds(state);
    keyText.clear();
    event = kEventLetter;
    if (state.MousePresent) {
        // Presses made before this wait do not count.
        ReadPressCount(pc, kLeftButton);
        ReadPressCount(pc, kRightButton);
        const state::MouseBoundsRect& b = state.MouseBounds;
        SetMouseRange(pc, false, static_cast<uint16_t>(2 * b.MinX),
                      static_cast<uint16_t>(2 * b.MaxX + 1));
        SetMouseRange(pc, true, static_cast<uint16_t>(2 * b.MinY),
                      static_cast<uint16_t>(2 * b.MaxY + 1));
    }
    for (;;) {
        const int16_t px = state.MouseX, py = state.MouseY;
        DrawPointer(pc, state, px, py);
        PollUntilTurnEnds(pc, state, px, py, event, keyText);
        // The pointer is redrawn at most once a frame.
        machine::WaitRetraceEnd(pc);
        RemovePointer(pc, state, px, py);
        if (event != kEventLetter || !keyText.empty()) return;
    }
}

}  // namespace voxar::ui

#pragma once
// The one place where every screen waits for the user: PollEvent draws the pointer, follows the
// mouse driver and the keyboard and returns one event. The pointer can be moved from the keyboard
// and Home and End stand in for the buttons, so the program can be worked without a mouse.
#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::ui {

// Event codes.
inline constexpr uint16_t kEventLetter = 0;      // a letter key; the key text holds it, upper case
inline constexpr uint16_t kEventLeftClick = 1;   // left button or Home, at (MouseX, MouseY)
inline constexpr uint16_t kEventRightClick = 2;  // right button or End
inline constexpr uint16_t kEventEscape = 3;

// Pointer steps of the keyboard: the cursor keys move 1 pixel, the digits 8, 2, 4, 6 (also
// those of the keypad with Num Lock on) 5 pixels.
inline constexpr int16_t kCursorKeyStep = 1;
inline constexpr int16_t kDigitKeyStep = 5;

// Waits until an event happens and returns its code and, for a letter, the key text. The pointer
// is on the screen only while it waits and is redrawn at most once a frame; on return it is gone
// and MouseX, MouseY hold its position.
void PollEvent(pc::Machine& pc, state::AppState& state, uint16_t& event, std::string& keyText);

}  // namespace voxar::ui

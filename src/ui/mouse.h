#pragma once
// The mouse driver (interrupt 33h) as the program uses it. The driver works in doubled
// coordinates, 0..639 x 0..399, so that the pointer moves by half pixels of its grid; the program
// halves every position it reads and doubles every position it sets. The driver's own cursor is
// never switched on: the program draws its own pointer (pointer.h).
#include <cstdint>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::ui {

// Driver button bits (function 3, function 5's AX).
inline constexpr uint16_t kLeftButtonBit = 0x0001;
inline constexpr uint16_t kRightButtonBit = 0x0002;

// Function 0. A driver that answers AX = FFFFh sets MousePresent = 1 and gets the ranges
// 0..639 x 0..399; without one MousePresent = 0.
void MouseReset(pc::Machine& pc, state::AppState& state);

// The buttons held now (bit 0 left, bit 1 right), from function 3; 0 without a driver. For the
// auto-repeat of arrow buttons.
void ReadButtons(pc::Machine& pc, const state::AppState& state, uint16_t& buttons);

// The single driver calls PollEvent is made of.
struct MousePosition {
    uint16_t x = 0, y = 0;  // driver coordinates
};
MousePosition ReadMousePosition(pc::Machine& pc);                // function 3
void SetMousePosition(pc::Machine& pc, uint16_t x, uint16_t y);  // function 4
uint16_t ReadPressCount(pc::Machine& pc, uint16_t button);       // function 5: 0 left, 1 right
void SetMouseRange(pc::Machine& pc, bool vertical, uint16_t low, uint16_t high);  // functions 7 / 8

}  // namespace voxar::ui

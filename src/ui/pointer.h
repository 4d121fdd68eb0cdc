#pragma once
// The program's own mouse pointer: an 8 x 11 arrow ORed onto the screen, so that its pixels
// become colour 255, over a saved copy of what it covers. PointerImage holds the save-under area
// (bytes 0..87) and the shape (bytes 88..175), row after row, 8 bytes a row.
#include <cstdint>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::ui {

inline constexpr uint16_t kPointerWidth = 8;
inline constexpr uint16_t kPointerHeight = 11;
inline constexpr size_t kPointerShapeStart = kPointerWidth * kPointerHeight;  // 88
// Where the full arrow no longer fits on the 320 x 200 screen: from these positions on the
// pointer is one pixel.
inline constexpr int16_t kPointerFullBelowX = 313;
inline constexpr int16_t kPointerFullBelowY = 190;
inline constexpr uint8_t kPointerColour = 255;

// Fills the shape half of PointerImage: FFh where the arrow is drawn, 0 where it is transparent.
void LoadPointerShape(state::AppState& state);

// Saves what lies under the pointer at (x, y) of the screen and draws it there: the whole arrow
// when it fits (x < 313, y < 190), else the single pixel at (x, y) in colour 255.
void DrawPointer(pc::Machine& pc, state::AppState& state, int16_t x, int16_t y);

// Puts back what DrawPointer saved at the same (x, y).
void RemovePointer(pc::Machine& pc, const state::AppState& state, int16_t x, int16_t y);

}  // namespace voxar::ui

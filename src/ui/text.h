#pragma once
// Every text of the picture screen goes through DrawText, which hands it to the tiny font.
#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace voxar::ui {

// The longest text that is drawn; the rest of a longer text is dropped.
inline constexpr size_t kDrawTextMaxLength = 255;

// Draws text with its top-left corner at (x, y) of the 320-byte-pitch surface at segment surface
// (the screen A000h or a picture buffer): only the glyph pixels are written, in colour, each
// glyph column scale pixels wide and every character 4 x scale pixels apart. Character codes go
// to the font unchanged; a code 0 ends the text; scale 0 draws nothing; nothing is clipped.
void DrawText(pc::Machine& pc, std::string_view text, uint16_t x, uint16_t y, uint16_t colour,
              uint16_t scale, uint16_t surface);

}  // namespace voxar::ui

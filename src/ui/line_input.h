#pragma once
// One line of text edited in place on the screen: an optional prompt, the text and an underscore
// as cursor. Only appending and deleting at the end are possible. The keyboard is read directly;
// the mouse is ignored meanwhile.
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace voxar::ui {

// Draws prompt at (x, y), then text and the cursor, and takes keys until Enter (text kept) or
// Escape (text emptied; the characters stay on the screen for the caller to redraw). Letters are
// stored in upper case; codes 32 and up are accepted while the field has room for length
// characters; Backspace drops the last one; every other key is ignored. colour draws, background
// erases (the colour behind the field); one character is 4 x scale pixels wide.
// On return x is the field's left end (past the prompt) and length its right end, in pixels.
void LineInput(pc::Machine& pc, std::string_view prompt, std::string& text, uint16_t& x, uint16_t y,
               uint16_t colour, uint16_t background, uint16_t scale, uint16_t& length);

}  // namespace voxar::ui

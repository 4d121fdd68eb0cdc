#pragma once
// The header's own reading of a hexadecimal text field, exactly as the player does it: no check
// of the characters, so a lower-case letter or a blank gives a value of its own.
#include <cstdint>
#include <span>

namespace voxar::fmplay {

// Left to right into a 32-bit value from 0: shift left by 4, then OR in the digit, which is the
// byte c - 48 for c up to '9' and c - 55 above. 'A'..'F' give 10..15; 'a'..'f' give 42..47,
// whose bits above the low four spill into the digit before.
uint32_t ReadHexField(std::span<const uint8_t> characters);

}  // namespace voxar::fmplay

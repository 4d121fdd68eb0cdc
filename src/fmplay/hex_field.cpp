#include "fmplay/hex_field.h"

namespace voxar::fmplay {

uint32_t ReadHexField(std::span<const uint8_t> characters) {
    uint32_t value = 0;
    for (uint8_t c : characters) {
        // Byte arithmetic: a character below '0' wraps to a large digit, as it does in AL.
        const auto digit = static_cast<uint8_t>(c <= '9' ? c - 48 : c - 55);
        value = value << 4 | digit;
    }
    return value;
}

}  // namespace voxar::fmplay

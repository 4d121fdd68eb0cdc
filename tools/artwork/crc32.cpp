/*
 * Shifts each byte through the remainder bit by bit, the negated low bit masking the polynomial
 * without a branch; empty input gives 0.
 */
#include "crc32.h"

namespace voxar::artwork {

uint32_t Crc32(std::span<const uint8_t> bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace voxar::artwork

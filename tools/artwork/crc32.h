#pragma once
// CRC-32 as zip and PNG compute it (reflected polynomial EDB88320h, initial and final XOR with
// FFFFFFFFh): the check start-up makes over the picture blocks of its own file.
#include <cstdint>
#include <span>

namespace voxar::artwork {

uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace voxar::artwork

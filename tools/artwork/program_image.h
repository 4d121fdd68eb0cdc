#pragma once
// The program's executable file: a DOS stub, then the two picture blocks.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace voxar::artwork {

// The stub: an MZ header whose load image is `size` bytes and a few instructions that print a
// line and end with exit code 1 when the file is started on a real DOS. `size` is a multiple of
// 16 and at least 64.
std::vector<uint8_t> DosStub(uint32_t size);

// The C++ source of the voxar_program_image library: the bytes as an array and the checksum.
std::string ProgramImageSource(std::span<const uint8_t> image, uint32_t checksum);

}  // namespace voxar::artwork

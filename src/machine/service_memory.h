#pragma once
// Where the machine services keep their data in conventional memory: the paragraphs 0120h..01FFh,
// just above the program's PSP area, are reserved for this library.
//   0120:0000  descriptor table of flat real mode (4 entries x 8 bytes)
//   0120:0020  image for LGDT: limit word, linear base dword
//   0120:0040  text buffer for DOS output (up to kTextBufferSize bytes)
#include <cstdint>

namespace voxar::machine::service_memory {

inline constexpr uint16_t kSegment = 0x0120;
inline constexpr uint16_t kLastSegment = 0x01FF;

inline constexpr uint16_t kDescriptorTable = 0x0000;
inline constexpr uint16_t kDescriptorTableBytes = 4 * 8;
inline constexpr uint16_t kTableRegisterImage = 0x0020;
inline constexpr uint16_t kTextBuffer = 0x0040;
// Everything up to the end of paragraph 01FFh.
inline constexpr uint16_t kTextBufferSize = (kLastSegment + 1 - kSegment) * 16 - kTextBuffer;

}  // namespace voxar::machine::service_memory

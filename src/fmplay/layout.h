#pragma once
// Where the player keeps its data in conventional memory (paragraph segments).
#include <cstdint>

#include "pc/memory.h"

namespace voxar::fmplay {

// The program's own data: the file name and the message being written.
inline constexpr uint16_t kDataSegment = 0x0200;
// The song buffer: everything from 1000h:0 up to screen memory, 576 KB. A song of 32 tracks
// and 64 instruments with 70 patterns fits; bigger ones are refused.
inline constexpr uint16_t kBufferSegment = 0x1000;
inline constexpr uint32_t kBufferBase = static_cast<uint32_t>(kBufferSegment) << 4;
inline constexpr uint32_t kBufferBytes = pc::Memory::kScreenBase - kBufferBase;

}  // namespace voxar::fmplay

#pragma once
// Addresses in the BIOS data area (segment 0040h) that the emulated BIOS keeps.
#include <cstdint>

namespace voxar::pc::bda {

inline constexpr uint16_t kSegment = 0x0040;
inline constexpr uint16_t kShiftFlags = 0x0017;
inline constexpr uint16_t kKeyboardHead = 0x001A;
inline constexpr uint16_t kKeyboardTail = 0x001C;
inline constexpr uint16_t kKeyboardBufferStart = 0x001E;  // 16 words: at most 15 keys
inline constexpr uint16_t kKeyboardBufferEnd = 0x003E;
inline constexpr uint16_t kVideoMode = 0x0049;
inline constexpr uint16_t kScreenColumns = 0x004A;
inline constexpr uint16_t kCrtControllerPort = 0x0063;  // 3D4h on colour adapters
inline constexpr uint16_t kTimerTicks = 0x006C;         // dword, 18.2 per second
inline constexpr uint16_t kTimerMidnight = 0x0070;
inline constexpr uint16_t kKeyboardBufferStartPointer = 0x0080;
inline constexpr uint16_t kKeyboardBufferEndPointer = 0x0082;
inline constexpr uint16_t kScreenRowsMinusOne = 0x0084;

// Ticks in 24 hours at 1 193 182 / 65536 Hz; the BIOS wraps its count there.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace voxar::pc::bda

#pragma once
// Where the program keeps its buffers in conventional memory (paragraph segments), and the error
// numbers the program raises itself: constants every subsystem of the program shares.
#include <cstdint>

namespace voxar::state {

// Each picture buffer is larger than 64000 bytes by more than the longest run a decoder can write
// past the end.
namespace segments {
// The program's data segment: 0000h-03FFh the toolkit's work buffers (ui/work_buffers.h),
// 0400h-04FFh the start-up image check's path and message, 1000h-3FFFh what a dialog covers,
// 4000h-72AAh what the file selector covers. The scratch buffer holds the file selector's list,
// up to 65538 bytes: it is larger than a segment (1100h paragraphs before the scroll buffer).
inline constexpr uint16_t kProgramData = 0x0200;
inline constexpr uint16_t kMainPicture = 0x1000;
inline constexpr uint16_t kWidgetPicture = 0x2100;
inline constexpr uint16_t kBackBuffer = 0x3200;
inline constexpr uint16_t kScrollBuffer = 0x4300;
inline constexpr uint16_t kScreen = 0xA000;
}  // namespace segments

// Error numbers the program raises itself.
inline constexpr uint16_t kDosFileError = 53;
inline constexpr uint16_t kDirectoryError = 76;

}  // namespace voxar::state

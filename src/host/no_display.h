#pragma once
// A run that is not headless but has no window to show the picture in (no display, no usable
// video driver, or a build without the desktop frontend) has no way to take input either: it ends
// when the program sets the picture mode or waits for a key, with this message and status. A
// program that stays in text mode and ends by itself keeps its own status.
#include <string>

namespace voxar::host {

inline constexpr int kNoDisplayStatus = 1;
inline constexpr unsigned kPictureMode = 0x13;  // VGA 320 x 200, 256 colours

std::string NoDisplayMessage(const std::string& program_name, const std::string& reason);

}  // namespace voxar::host

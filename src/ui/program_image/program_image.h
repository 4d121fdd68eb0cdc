#pragma once
// The bytes of the program's own executable file "VOXAR2_4.EXE", as the emulated PC serves it:
// a small DOS stub of kPictureOffset bytes, then the main picture block and the widget picture
// block (PICTA), appended as a DOS program carries data after its load image. The pictures are
// drawn at build time from the screen layout by tools/artwork.
#include <cstdint>
#include <span>

namespace voxar::ui {

// Where the main picture block starts in the file: the length of the stub's load image.
inline constexpr uint32_t kPictureOffset = 512;

// The whole file: stub, main picture block, widget picture block.
std::span<const uint8_t> ProgramImage();

// CRC-32 (the zip polynomial, EDB88320h reflected) of the bytes from kPictureOffset to the end,
// computed when the image was built, so start-up can tell whether the file was modified.
uint32_t ProgramImageChecksum();

}  // namespace voxar::ui

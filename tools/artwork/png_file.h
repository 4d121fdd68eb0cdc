#pragma once
// Review images: a picture as an 8-bit indexed PNG, its palette as the screen shows it, each
// pixel enlarged to zoom x zoom so the tiny font can be read on a modern display.
#include <cstdint>
#include <span>
#include <string>

#include "palette.h"

namespace voxar::artwork {

// False, with the reason in `error`, when the file cannot be written.
bool WritePng(const std::string& path, std::span<const uint8_t> pixels, int width, int height,
              int zoom, const Palette& palette, std::string& error);

}  // namespace voxar::artwork

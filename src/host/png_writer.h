#pragma once
// Screen captures as 8-bit indexed PNG files: the pixel values are the bytes of mode 13h screen
// memory and the palette is the VGA DAC. The file holds nothing but the header, the palette and
// the pixels, so the same screen always gives the same bytes.
#include <cstdint>
#include <span>
#include <string>

#include "pc/vga.h"

namespace voxar::host {

// The DAC's 6-bit component (0..63) as an 8-bit one, v x 255 / 63 rounded.
constexpr uint8_t DacTo8Bit(uint8_t v) {
    return static_cast<uint8_t>((v * 255 + 31) / 63);
}

// Writes width x height pixels (row by row, one palette index each). False, with the reason in
// `error`, when the file cannot be written or `pixels` holds fewer than width x height bytes.
bool WriteIndexedPng(const std::string& path, std::span<const uint8_t> pixels, int width,
                     int height, const pc::Vga::Palette& palette, std::string& error);

}  // namespace voxar::host

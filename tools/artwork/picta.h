#pragma once
// PICTA picture blocks: a 50-byte text header, the 768-byte palette and the run-coded pixels
// followed by the tail "[ZEPHYRINE]", which the header's length field counts with the pixels.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace voxar::artwork {

inline constexpr size_t kPictaHeaderBytes = 50;
inline constexpr size_t kPictaPaletteBytes = 768;
inline constexpr std::string_view kPictaTail = "[ZEPHYRINE]";
// The loader takes the low 16 bits of the length and reads the data into a 64 KB buffer.
inline constexpr size_t kPictaMaxDataBytes = 65534;

// Run coding: a control byte c below 80h repeats the next byte c + 1 times; from 80h up it is
// followed by c - 7Fh bytes taken as they are. Runs of three or more equal pixels are repeated,
// everything else goes into literal groups; no run passes the end of the pixels.
std::vector<uint8_t> EncodeRuns(std::span<const uint8_t> pixels);

// One block for a 320x200 picture. The coding never grows 64000 pixels by more than one group
// byte per 128 pixels, so the data always fits the loader's buffer.
std::vector<uint8_t> EncodePicta(std::span<const uint8_t> pixels,
                                 std::span<const uint8_t, kPictaPaletteBytes> palette);

}  // namespace voxar::artwork

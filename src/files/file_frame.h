#pragma once
// The frame the song, sample and track files share: a 50-byte header that begins with its magic
// text and ends with the end-of-file character 1Ah, the data, and the trailer "[ZEPHYRINE]".
#include <cstdint>
#include <string>
#include <string_view>

namespace voxar::files {

inline constexpr std::string_view kFileTrailer = "[ZEPHYRINE]";
inline constexpr uint16_t kHeaderSize = 50;
inline constexpr char kEndOfFile = '\x1A';

// The header of the sample and track files: the magic, blanks up to byte 48, then 1Ah.
inline std::string BlankHeader(std::string_view magic) {
    std::string header(magic);
    header.resize(kHeaderSize - 1, ' ');
    return header + kEndOfFile;
}

}  // namespace voxar::files

#pragma once
// The set-up values the player takes from a song file's 50-byte text header.
#include <cstdint>
#include <span>

namespace voxar::fmplay {

inline constexpr uint32_t kHeaderBytes = 50;
inline constexpr uint32_t kTrailerBytes = 11;  // "[ZEPHYRINE]", counted in the length value

struct SongHeader {
    uint32_t TrackCount = 0;       // field at 10, plus 1
    uint32_t LastPosition = 0;     // field at 19: the song length less one
    uint32_t InstrumentCount = 0;  // field at 22: places the pattern data
    uint32_t RestartPosition = 0;  // field at 25
    uint16_t TimerDivisor = 0;     // field at 28, its low 16 bits
    uint32_t LengthValue = 0;      // field at 33, all 32 bits: bytes after the header

    // The bytes to read after the header: the song area block and the patterns, without the
    // trailer (none when the length value does not even cover the trailer).
    uint32_t DataBytes() const {
        return LengthValue >= kTrailerBytes ? LengthValue - kTrailerBytes : 0;
    }
    // Buffer offset of pattern 0: the song area as far as the file stores it.
    uint32_t PatternArea() const { return 276 + 64 * InstrumentCount; }
};

// `header` holds the 50 bytes as read; nothing in them is checked.
SongHeader ParseSongHeader(std::span<const uint8_t, kHeaderBytes> header);

}  // namespace voxar::fmplay

#pragma once
// Song files for the player's tests, built as the tracker saves them: the 50-byte text header,
// the song area up to instrument n, the patterns, the trailer. Any header field can be given
// as raw text instead, and the file cut short.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace voxar::fmplay::testing {

struct SongCell {
    uint8_t pattern = 0, row = 0, track = 0;
    uint8_t note = 0, instrument = 0, command = 0, xy = 0;
};

struct SongFile {
    uint32_t tracks = 1;
    uint32_t patterns = 1;
    uint32_t length = 1;  // positions: the header stores length - 1
    uint32_t instruments = 1;
    uint32_t restart = 0;
    uint16_t divisor = 0x428F;
    std::vector<uint8_t> order = {0};
    std::vector<SongCell> cells;
    // Header offset -> the text to put there instead of the formatted field.
    std::map<size_t, std::string> raw_fields;
    // When set, the length value written instead of the real one.
    int64_t length_value = -1;
    // When set, only this many bytes of the whole file are written.
    int64_t cut_at = -1;

    // The file's bytes.
    std::string Bytes() const;
    // The bytes after the header up to the trailer: where pattern p starts in them.
    uint32_t PatternOffset(uint32_t pattern) const {
        return 276 + 64 * instruments + pattern * tracks * 256;
    }
};

// The kind byte of an FM instrument; every instrument of a fixture is one.
inline constexpr uint8_t kInstrumentKind = 2;

}  // namespace voxar::fmplay::testing

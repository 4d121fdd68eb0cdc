/*
 * Bytes() lays out a song area, the note patterns and a trailer, then puts a 50-byte text header
 * in front, because its length field depends on the finished body. The header overrides come next
 * and the cut comes last, so a shortened file still announces its full length.
 */
#include "song_file.h"

#include <cstdio>

namespace voxar::fmplay::testing {

namespace {

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

std::string SongFile::Bytes() const {
    std::string data(276 + 64 * instruments, '\0');
    data.replace(0, 4, "TEST");
    for (size_t i = 0; i < order.size() && i < 256; ++i)
        data[20 + i] = static_cast<char>(order[i]);
    for (uint32_t i = 1; i <= instruments; ++i) {
        const size_t at = 296 + 64 * (i - 1);
        // Records start at 276 and are 64 bytes long, with the kind byte 20 bytes in: instrument 2
        // starts at 340 and has its kind at 360.
        data[at] = static_cast<char>(kInstrumentKind);
        // Both operators sustaining, full level on the carrier, a quick attack.
        const uint8_t registers[12] = {0x21, 0x21, 0x10, 0x00, 0xF2, 0xF2,
                                       0x24, 0x24, 0x00, 0x00, 0x00, 0x00};
        for (int b = 0; b < 12; ++b)
            data[at + 1 + b] = static_cast<char>(registers[b]);
    }
    std::string pattern_data(static_cast<size_t>(tracks) * patterns * 256, '\0');
    for (const SongCell& c : cells) {
        // With 2 tracks, pattern 1, row 3, track 1 gives (128 + 6 + 1) * 4 = 540.
        const size_t at =
            (static_cast<size_t>(c.pattern) * tracks * 64 + c.row * tracks + c.track) * 4;
        pattern_data[at] = static_cast<char>(c.note);
        pattern_data[at + 1] = static_cast<char>(c.instrument);
        pattern_data[at + 2] = static_cast<char>(c.command);
        pattern_data[at + 3] = static_cast<char>(c.xy);
    }
    const std::string body = data + pattern_data + "[ZEPHYRINE]";
    const uint32_t value = length_value >= 0 ? static_cast<uint32_t>(length_value)
                                             : static_cast<uint32_t>(body.size());
    std::string header = "VOXARL NC " + Hex(tracks - 1, 2) + " 00 " + Hex(patterns - 1, 2) + " " +
                         Hex(length - 1, 2) + " " + Hex(instruments, 2) + " " + Hex(restart, 2) +
                         " " + Hex(divisor, 4) + " " + Hex(value, 8) + " ";
    header.resize(49, ' ');
    header.push_back('\x1A');
    // Text must end within the 50 bytes, or the header grows and shifts the body.
    for (const auto& [offset, text] : raw_fields)
        header.replace(offset, text.size(), text);
    std::string file = header + body;
    if (cut_at >= 0) file.resize(static_cast<size_t>(cut_at));
    return file;
}

}  // namespace voxar::fmplay::testing

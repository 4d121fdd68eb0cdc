#pragma once
// The numbers of the files' text headers: upper-case hexadecimal, zero padded to a fixed width,
// each followed by a blank. Read back as the files have always been read: blanks before the
// digits do not count and the number ends at the first character that is not a hexadecimal digit.
#include <cstdint>
#include <string>
#include <string_view>

namespace voxar::files {

constexpr uint32_t ReadHexField(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            break;
        }
        value = value << 4 | digit;
    }
    return value;
}

// The value's low `width` digits, upper case, zero padded.
inline std::string HexField(uint32_t value, int width) {
    std::string text(static_cast<size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
    return text;
}

}  // namespace voxar::files

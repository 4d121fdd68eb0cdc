#pragma once
// The two pictures as the program gets them: the blocks found in the embedded program image,
// decoded by a run decoder of the tests' own, and a search for tiny-font text in a picture.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "machine/tiny_font.h"
#include "ui/screen_layout.h"

namespace voxar::ui::testing {

using layout::Rect;

inline constexpr size_t kHeaderBytes = 50;
inline constexpr size_t kPaletteBytes = 768;
inline constexpr size_t kPixelCount = 64000;

// Decodes runs until `count` pixels exist (the last run written whole); `consumed` tells how many
// coded bytes that took. Stops early, leaving fewer pixels, when the data runs out.
struct Decoded {
    std::vector<uint8_t> pixels;
    size_t consumed = 0;
};
inline Decoded DecodeRuns(std::span<const uint8_t> data, size_t count) {
    Decoded out;
    size_t at = 0;
    while (out.pixels.size() < count && at < data.size()) {
        const uint8_t control = data[at++];
        if (control < 0x80) {
            if (at >= data.size()) break;
            out.pixels.insert(out.pixels.end(), control + 1u, data[at++]);
        } else {
            const size_t length = control - 0x7Fu;
            if (at + length > data.size()) break;
            out.pixels.insert(out.pixels.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                              data.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        }
    }
    out.consumed = at;
    return out;
}

// One PICTA block within the image: its bytes and the length its header gives.
struct Block {
    std::span<const uint8_t> bytes;  // header + palette + data
    size_t dataLength = 0;

    std::span<const uint8_t> header() const { return bytes.first(kHeaderBytes); }
    std::span<const uint8_t> palette() const { return bytes.subspan(kHeaderBytes, kPaletteBytes); }
    std::span<const uint8_t> data() const {
        return bytes.subspan(kHeaderBytes + kPaletteBytes, dataLength);
    }
};

// The length field: 8 hexadecimal digits at offset 24 (0 when they are not hexadecimal).
inline size_t LengthField(std::span<const uint8_t> header) {
    size_t length = 0;
    for (size_t i = 24; i < 32; ++i) {
        const char c = static_cast<char>(header[i]);
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return 0;
        length = length * 16 + static_cast<size_t>(digit);
    }
    return length;
}

// The block that starts at `offset`; empty bytes when the image is too short for it.
inline Block BlockAt(std::span<const uint8_t> image, size_t offset) {
    if (offset + kHeaderBytes + kPaletteBytes > image.size()) return {};
    const size_t length = LengthField(image.subspan(offset, kHeaderBytes));
    const size_t size = kHeaderBytes + kPaletteBytes + length;
    if (offset + size > image.size()) return {};
    return {image.subspan(offset, size), length};
}

// A decoded 320x200 picture with its palette.
struct Picture {
    std::vector<uint8_t> pixels;
    std::array<uint8_t, kPaletteBytes> palette{};

    uint8_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * layout::kScreenWidth + static_cast<size_t>(x)];
    }
};

inline Picture DecodeBlock(const Block& block) {
    Picture picture;
    picture.pixels = DecodeRuns(block.data(), kPixelCount).pixels;
    picture.pixels.resize(kPixelCount);
    std::copy(block.palette().begin(), block.palette().end(), picture.palette.begin());
    return picture;
}

// Whether `text` is drawn in `colour` with its origin at `at`: every glyph pixel in the colour and
// every other pixel of the glyph cells (3 x scale by 5) in another one.
inline bool TextAt(const Picture& picture, layout::Point at, std::string_view text, uint8_t colour,
                   int scale = 1) {
    constexpr uint8_t kBits[3] = {0x40, 0x10, 0x04};
    for (size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<uint8_t>(text[i]);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3 * scale; ++column) {
                const int x = at.x + 4 * scale * static_cast<int>(i) + column;
                const int y = at.y + row;
                if (x < 0 || y < 0 || x >= layout::kScreenWidth || y >= layout::kScreenHeight)
                    return false;
                const bool set = (machine::TinyFont[code * 5u + static_cast<unsigned>(row)] &
                                  kBits[column / scale]) != 0;
                if (set != (picture.at(x, y) == colour)) return false;
            }
    }
    return true;
}

// Whether `text` appears anywhere wholly inside `within`.
inline bool TextWithin(const Picture& picture, Rect within, std::string_view text, uint8_t colour,
                       int scale = 1) {
    const int width = (static_cast<int>(4 * text.size()) - 1) * scale;
    for (int y = within.top; y + 4 <= within.bottom; ++y)
        for (int x = within.left; x + width - 1 <= within.right; ++x)
            if (TextAt(picture, {x, y}, text, colour, scale)) return true;
    return false;
}

}  // namespace voxar::ui::testing

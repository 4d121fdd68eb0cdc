#include "picta.h"

#include <algorithm>
#include <cstdio>

namespace voxar::artwork {

namespace {

constexpr size_t kMaxRun = 128;
constexpr size_t kMinRepeat = 3;

size_t RepeatLength(std::span<const uint8_t> pixels, size_t at) {
    size_t length = 1;
    while (at + length < pixels.size() && length < kMaxRun && pixels[at + length] == pixels[at])
        ++length;
    return length;
}

}  // namespace

std::vector<uint8_t> EncodeRuns(std::span<const uint8_t> pixels) {
    std::vector<uint8_t> coded;
    size_t at = 0;
    while (at < pixels.size()) {
        const size_t repeat = RepeatLength(pixels, at);
        if (repeat >= kMinRepeat) {
            coded.push_back(static_cast<uint8_t>(repeat - 1));
            coded.push_back(pixels[at]);
            at += repeat;
            continue;
        }
        // A literal group runs up to the next repeat worth its two bytes.
        size_t end = at;
        while (end < pixels.size() && end - at < kMaxRun && RepeatLength(pixels, end) < kMinRepeat)
            ++end;
        coded.push_back(static_cast<uint8_t>(0x7F + (end - at)));
        coded.insert(coded.end(), pixels.begin() + static_cast<std::ptrdiff_t>(at),
                     pixels.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return coded;
}

std::vector<uint8_t> EncodePicta(std::span<const uint8_t> pixels,
                                 std::span<const uint8_t, kPictaPaletteBytes> palette) {
    std::vector<uint8_t> data = EncodeRuns(pixels);
    data.insert(data.end(), kPictaTail.begin(), kPictaTail.end());

    // "PICTA 013F*00C7 00FF FC " then the data length in 8 hex digits, 17 blanks and 1Ah.
    char header[kPictaHeaderBytes + 1];
    std::snprintf(header, sizeof header, "PICTA %04X*%04X %04X %02X %08X%17s\x1A", 320 - 1, 200 - 1,
                  256 - 1, 0xFC, static_cast<unsigned>(data.size()), "");
    // Sized once and filled in place: GCC 12 misreads inserts into a vector built from a range.
    std::vector<uint8_t> block(kPictaHeaderBytes + palette.size() + data.size());
    auto out = std::copy_n(header, kPictaHeaderBytes, block.begin());
    out = std::copy(palette.begin(), palette.end(), out);
    std::copy(data.begin(), data.end(), out);
    return block;
}

}  // namespace voxar::artwork

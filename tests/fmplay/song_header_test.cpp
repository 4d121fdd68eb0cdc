// The header's own hexadecimal reading and the set-up values taken from it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "fmplay/hex_field.h"
#include "fmplay/song_header.h"

namespace voxar::fmplay {
namespace {

uint32_t Read(const std::string& text) {
    return ReadHexField(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(HexField, ReadsUpperCaseAsHexadecimalAndEveryOtherCharacterByItsOwnArithmetic) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Each character: value << 4, then OR the byte c - 48 (up to '9') or c - 55 (above).
    const Case cases[] = {
        {"00", 0x00},
        {"1F", 0x1F},
        {"428F", 0x428F},
        {"00000F1F", 0x0F1F},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"0a", 0x2A},      // 'a' - 55 = 42 = 2Ah
        {"4a", 0x6A},      // 40h OR 2Ah
        {"2a", 0x2A},      // 20h OR 2Ah: bit 5 was already set
        {"4a8f", 0x6AAF},  // 6Ah, 6A8h, 6A80h OR 2Fh
        {"ff", 0x2FF},     // 2Fh, then 2F0h OR 2Fh
        {" 1", 0xF01},     // a blank is 32 - 48 = F0h as a byte
        {"G0", 0x100},     // 'G' - 55 = 16
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text), c.value) << c.text;
}

std::array<uint8_t, kHeaderBytes> Header(const std::string& text) {
    std::array<uint8_t, kHeaderBytes> bytes{};
    bytes.fill(' ');
    std::memcpy(bytes.data(), text.data(), std::min<size_t>(text.size(), kHeaderBytes));
    bytes[49] = 0x1A;
    return bytes;
}

TEST(SongHeader, TakesTheSetUpValuesFromTheirFields) {
    // 4 tracks, 3 patterns, length 5, 8 instruments, restart 0, the default divisor.
    SongHeader h = ParseSongHeader(Header("VOXARL NC 03 00 02 04 08 00 428F 00000F1F"));
    EXPECT_EQ(h.TrackCount, 4u);
    EXPECT_EQ(h.LastPosition, 4u);
    EXPECT_EQ(h.InstrumentCount, 8u);
    EXPECT_EQ(h.RestartPosition, 0u);
    EXPECT_EQ(h.TimerDivisor, 0x428F);
    EXPECT_EQ(h.LengthValue, 0xF1Fu);
    EXPECT_EQ(h.DataBytes(), 0xF1Fu - 11);
    EXPECT_EQ(h.PatternArea(), 276u + 64 * 8);
}

TEST(SongHeader, KeepsAllThirtyTwoBitsOfTheLengthAndNothingOfTheMagic) {
    SongHeader h = ParseSongHeader(Header("NOT A SONG1F 00 00 7F 00 0A 1000 0001480B"));
    EXPECT_EQ(h.TrackCount, 32u);
    EXPECT_EQ(h.LastPosition, 0x7Fu);
    EXPECT_EQ(h.RestartPosition, 0x0Au);
    EXPECT_EQ(h.LengthValue, 0x1480Bu);  // above 64 KB: its low 16 bits alone would be 480Bh
    EXPECT_EQ(h.DataBytes(), 0x14800u);
    // A length value that does not even cover the trailer leaves nothing to read.
    EXPECT_EQ(ParseSongHeader(Header("VOXARL NC 00 00 00 00 00 00 428F 00000005")).DataBytes(), 0u);
}

}  // namespace
}  // namespace voxar::fmplay

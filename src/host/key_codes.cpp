/*
 * Turns characters and key names into the character and scan code pairs that the emulated BIOS
 * keyboard takes, by lookup in constant tables. A script word of one character goes through the
 * character lookup and any other through the names; typed text uses the character lookup from 20h
 * up and the named keys for control codes. No state is kept, and an input without a key gives
 * nothing rather than a default.
 */
#include "host/key_codes.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string>

namespace voxar::host {

namespace {

// The letters by their place on a US keyboard: the scan code of each letter a..z.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n..z
};

struct SymbolKey {
    char plain, shifted;
    uint8_t scan;
};

// Digits and punctuation: the unshifted and shifted character of each key.
constexpr std::array<SymbolKey, 22> kSymbolKeys = {{
    {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04},  {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07},  {'7', '&', 0x08}, {'8', '*', 0x09},  {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C},  {'=', '+', 0x0D}, {'[', '{', 0x1A},  {']', '}', 0x1B}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35},  {' ', ' ', 0x39},
}};

// A character of 0 marks a key that types nothing, such as an arrow or F1; only the scan code
// tells those apart.
struct NamedKey {
    std::string_view name;
    uint8_t character, scan;
};

constexpr std::array<NamedKey, 29> kNamedKeys = {{
    {"space", 0x20, 0x39}, {"esc", 0x1B, 0x01}, {"enter", 0x0D, 0x1C}, {"backspace", 0x08, 0x0E},
    {"tab", 0x09, 0x0F},   {"up", 0, 0x48},     {"down", 0, 0x50},     {"left", 0, 0x4B},
    {"right", 0, 0x4D},    {"home", 0, 0x47},   {"end", 0, 0x4F},      {"ins", 0, 0x52},
    {"del", 0, 0x53},      {"f1", 0, 0x3B},     {"f2", 0, 0x3C},       {"f3", 0, 0x3D},
    {"f4", 0, 0x3E},       {"f5", 0, 0x3F},     {"f6", 0, 0x40},       {"f7", 0, 0x41},
    {"f8", 0, 0x42},       {"f9", 0, 0x43},     {"f10", 0, 0x44},      {"f11", 0, 0x85},
    {"f12", 0, 0x86},      {"kp8", '8', 0x48},  {"kp2", '2', 0x50},    {"kp4", '4', 0x4B},
    {"kp6", '6', 0x4D},
}};

}  // namespace

// The character is passed on as given and only the scan code is looked up: 'a' and 'A' both give
// 1Eh, '1' and '!' both 02h.
std::optional<pc::KeyPress> KeyForCharacter(char character) {
    auto c = static_cast<unsigned char>(character);
    if (c >= 'a' && c <= 'z') return pc::KeyPress{c, kLetterScan[c - 'a']};
    if (c >= 'A' && c <= 'Z') return pc::KeyPress{c, kLetterScan[c - 'A']};
    for (const SymbolKey& key : kSymbolKeys) {
        if (key.plain == character || key.shifted == character) return pc::KeyPress{c, key.scan};
    }
    return std::nullopt;
}

std::optional<pc::KeyPress> KeyForTypedCharacter(char character) {
    auto c = static_cast<unsigned char>(character);
    if (c >= 0x20) return KeyForCharacter(character);
    for (const NamedKey& key : kNamedKeys) {
        // Without the zero test a NUL would match "up", the first entry whose character is 0.
        if (c != 0 && key.character == c) return pc::KeyPress{c, key.scan};
    }
    return std::nullopt;
}

std::optional<pc::KeyPress> KeyForName(std::string_view name) {
    std::string lower(name);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == lower) return pc::KeyPress{key.character, key.scan};
    }
    return std::nullopt;
}

std::vector<std::string_view> KeyNames() {
    std::vector<std::string_view> names;
    // The views point at string literals, so they stay valid after the call.
    for (const NamedKey& key : kNamedKeys)
        names.push_back(key.name);
    return names;
}

std::optional<pc::KeyPress> KeyForScriptWord(std::string_view word) {
    // The case of a single character counts here, while names ignore it. An empty word goes to the
    // names and finds nothing.
    if (word.size() == 1) return KeyForCharacter(word[0]);
    return KeyForName(word);
}

}  // namespace voxar::host

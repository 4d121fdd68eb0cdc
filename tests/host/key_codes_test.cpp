// The host key table against the BIOS codes a US keyboard produces.
#include <gtest/gtest.h>

#include "host/key_codes.h"

namespace voxar::host {
namespace {

// One table row: the word a script would use, then the two bytes expected for it. Both are
// unsigned 8-bit values, so a scan code above 0x7F such as 0x85 for f11 compares without turning
// negative.
struct KeyCase {
    const char* word;
    uint8_t scan, character;
};

TEST(KeyCodes, ScriptWordsGiveTheBiosScanCodeAndCharacter) {
    // Shifted and plain characters share a scan code and differ only in the character: "1" and "!"
    // are both 0x02. Keys that type nothing carry character 0, which is also what tells "up"
    // (0x48, 0) from "kp8" (0x48, '8'). "F5" checks that case is ignored in a name, while "a" and
    // "A" must stay different.
    const KeyCase cases[] = {
        {"a", 0x1E, 'a'},       {"A", 0x1E, 'A'},     {"q", 0x10, 'q'},    {"M", 0x32, 'M'},
        {"z", 0x2C, 'z'},       {"1", 0x02, '1'},     {"9", 0x0A, '9'},    {"0", 0x0B, '0'},
        {"!", 0x02, '!'},       {"#", 0x04, '#'},     {")", 0x0B, ')'},    {".", 0x34, '.'},
        {">", 0x34, '>'},       {"/", 0x35, '/'},     {"?", 0x35, '?'},    {"-", 0x0C, '-'},
        {"_", 0x0C, '_'},       {"'", 0x28, '\''},    {"\"", 0x28, '"'},   {"`", 0x29, '`'},
        {"\\", 0x2B, '\\'},     {"space", 0x39, ' '}, {"esc", 0x01, 0x1B}, {"enter", 0x1C, 0x0D},
        {"backspace", 0x0E, 8}, {"tab", 0x0F, 9},     {"up", 0x48, 0},     {"down", 0x50, 0},
        {"left", 0x4B, 0},      {"right", 0x4D, 0},   {"home", 0x47, 0},   {"end", 0x4F, 0},
        {"ins", 0x52, 0},       {"del", 0x53, 0},     {"f1", 0x3B, 0},     {"f10", 0x44, 0},
        {"F5", 0x3F, 0},        {"f11", 0x85, 0},     {"f12", 0x86, 0},    {"kp8", 0x48, '8'},
        {"kp2", 0x50, '2'},     {"kp4", 0x4B, '4'},   {"kp6", 0x4D, '6'},
    };
    for (const KeyCase& c : cases) {
        auto key = KeyForScriptWord(c.word);
        // Fatal, because the next two lines dereference the optional.
        ASSERT_TRUE(key.has_value()) << c.word;
        EXPECT_EQ(key->scan, c.scan) << c.word;
        EXPECT_EQ(key->character, c.character) << c.word;
    }
}

// The list the monkey presses from: the names the README gives, each a key of its own.
TEST(KeyCodes, KeyNamesAreEveryNamedKeyOnce) {
    // The whole vectors are compared below, so a repeated, missing or reordered name fails, not
    // just a wrong one.
    const std::vector<std::string_view> names = KeyNames();
    std::vector<std::string_view> expected = {"space", "esc",  "enter", "backspace", "tab",
                                              "up",    "down", "left",  "right",     "home",
                                              "end",   "ins",  "del"};
    for (const char* f : {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
                          "kp8", "kp2", "kp4", "kp6"})
        expected.push_back(f);
    EXPECT_EQ(names, expected);
    // Ties the list to the lookup: a name that is offered must also resolve.
    for (std::string_view name : names)
        EXPECT_TRUE(KeyForName(name).has_value()) << name;
}

TEST(KeyCodes, EveryPrintableCharacterHasAKeyAndNothingElseDoes) {
    // The counter is an int so that it can reach 256 and end the loop. Where char is signed, the
    // values from 128 up reach the lookup as negative numbers, and they too must give no key.
    for (int c = 0; c < 256; ++c) {
        bool printable = c >= 0x20 && c <= 0x7E;
        auto key = KeyForCharacter(static_cast<char>(c));
        ASSERT_EQ(key.has_value(), printable) << c;
        if (key) {
            EXPECT_EQ(key->character, c);
        }
    }
    // Near misses: f0 and f13 lie just outside f1 to f12, kp5 sits between keypad keys that do
    // exist, and a lone tab character is no substitute for the word "tab".
    for (const char* word : {"", "f13", "f0", "kp5", "escape", "ab", "\t"})
        EXPECT_FALSE(KeyForScriptWord(word).has_value()) << word;
}

TEST(KeyCodes, TypeTakesThePrintableCharactersAndTheFourThatHaveKeysOfTheirOwn) {
    for (int c = 0; c < 256; ++c) {
        auto key = KeyForTypedCharacter(static_cast<char>(c));
        // KeyForCharacter has nothing for bytes below 0x20, so the four lines after this fill in
        // the exceptions. Any other control byte, '\n' for instance, stays empty and must be
        // refused.
        std::optional<pc::KeyPress> expected = KeyForCharacter(static_cast<char>(c));
        if (c == '\t') expected = KeyForName("tab");
        if (c == '\r') expected = KeyForName("enter");
        if (c == 0x1B) expected = KeyForName("esc");
        if (c == '\b') expected = KeyForName("backspace");
        ASSERT_EQ(key.has_value(), expected.has_value()) << c;
        if (key) {
            EXPECT_EQ(key->character, expected->character) << c;
            EXPECT_EQ(key->scan, expected->scan) << c;
        }
    }
}

}  // namespace
}  // namespace voxar::host

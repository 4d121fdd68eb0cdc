/*
 * Checks how SDL key codes become the character and scan code pairs of a PC BIOS. Keys that
 * produce no text, and the keypad, are translated directly; keys that type text give an empty
 * result, so that text input can deliver them. Num Lock decides which of its two meanings a keypad
 * key has.
 */
#include "host/sdl/sdl_keys.h"

#include <gtest/gtest.h>

namespace voxar::host::sdl {
namespace {

TEST(HostKeys, KeysWithoutTextAsBiosCodes) {
    struct Case {
        SDL_Keycode key;
        bool num_lock;
        uint8_t character, scan;
    } cases[] = {
        {SDLK_ESCAPE, false, 27, 0x01},
        {SDLK_RETURN, false, 13, 0x1C},
        {SDLK_KP_ENTER, true, 13, 0x1C},
        {SDLK_BACKSPACE, false, 8, 0x0E},
        {SDLK_TAB, false, 9, 0x0F},
        {SDLK_UP, false, 0, 0x48},
        {SDLK_LEFT, false, 0, 0x4B},
        {SDLK_HOME, false, 0, 0x47},
        {SDLK_END, false, 0, 0x4F},
        {SDLK_INSERT, false, 0, 0x52},
        {SDLK_DELETE, false, 0, 0x53},
        {SDLK_F1, false, 0, 0x3B},
        {SDLK_F10, false, 0, 0x44},
        {SDLK_F12, false, 0, 0x86},
        // Keypad digits with Num Lock: the digit and the keypad key's own scan code.
        {SDLK_KP_8, true, '8', 0x48},
        {SDLK_KP_5, true, '5', 0x4C},
        {SDLK_KP_0, true, '0', 0x52},
        {SDLK_KP_PERIOD, true, '.', 0x53},
        // Without it they are the cursor keys they double as.
        {SDLK_KP_4, false, 0, 0x4B},
        {SDLK_KP_1, false, 0, 0x4F},
    };
    // The character is 0 for keys without an ASCII code, so the scan code alone tells them apart.
    // Keypad 4 without Num Lock gives 0 and 0x4B, the same pair as the left arrow.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        std::optional<pc::KeyPress> press = KeyForHostKey(c.key, c.num_lock);
        ASSERT_TRUE(press.has_value());
        EXPECT_EQ(press->character, c.character);
        EXPECT_EQ(press->scan, c.scan);
    }
}

TEST(HostKeys, TextKeysAndModifiersAreLeftToTextInput) {
    for (SDL_Keycode key : {SDLK_a, SDLK_q, SDLK_1, SDLK_SPACE, SDLK_LSHIFT, SDLK_LALT})
        EXPECT_FALSE(KeyForHostKey(key, true).has_value()) << key;
    // Keypad 5 doubles as no cursor key, so without Num Lock it gives nothing.
    EXPECT_FALSE(KeyForHostKey(SDLK_KP_5, false).has_value());
    EXPECT_TRUE(IsKeypadText(SDLK_KP_7));
    EXPECT_FALSE(IsKeypadText(SDLK_7));
}

}  // namespace
}  // namespace voxar::host::sdl

/*
 * Translates an SDL key into a BIOS key press by searching two constant tables, the keypad's
 * first. Num Lock decides a keypad key before the other table is reached; the remaining keys get
 * their codes from KeyForName. IsKeypadText searches the same keypad table, so the two functions
 * agree on which keys belong to it.
 */
#include "host/sdl/sdl_keys.h"

#include <array>
#include <utility>

#include "host/key_codes.h"

namespace voxar::host::sdl {

namespace {

struct KeypadKey {
    SDL_Keycode key;
    char digit;        // with Num Lock on
    uint8_t scan;      // the keypad key's set-1 make code
    const char* name;  // what the key does with Num Lock off (cursor block names)
};

// The keypad's scan codes are those of the cursor keys it doubles as.
constexpr std::array<KeypadKey, 11> kKeypad{{
    {SDLK_KP_7, '7', 0x47, "home"},
    {SDLK_KP_8, '8', 0x48, "up"},
    {SDLK_KP_9, '9', 0x49, nullptr},
    {SDLK_KP_4, '4', 0x4B, "left"},
    {SDLK_KP_5, '5', 0x4C, nullptr},
    {SDLK_KP_6, '6', 0x4D, "right"},
    {SDLK_KP_1, '1', 0x4F, "end"},
    {SDLK_KP_2, '2', 0x50, "down"},
    {SDLK_KP_3, '3', 0x51, nullptr},
    {SDLK_KP_0, '0', 0x52, "ins"},
    {SDLK_KP_PERIOD, '.', 0x53, "del"},
}};

// Keypad Enter stands here and not in kKeypad, so Num Lock does not affect it and IsKeypadText is
// false for it.
constexpr std::array<std::pair<SDL_Keycode, const char*>, 25> kNamed{{
    {SDLK_ESCAPE, "esc"},     {SDLK_RETURN, "enter"},
    {SDLK_KP_ENTER, "enter"}, {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},        {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},      {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},    {SDLK_HOME, "home"},
    {SDLK_END, "end"},        {SDLK_INSERT, "ins"},
    {SDLK_DELETE, "del"},     {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},          {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},          {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},          {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},          {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},        {SDLK_F11, "f11"},
    {SDLK_F12, "f12"},
}};

}  // namespace

std::optional<pc::KeyPress> KeyForHostKey(SDL_Keycode key, bool num_lock) {
    for (const KeypadKey& k : kKeypad) {
        if (k.key != key) continue;
        // Built directly, to keep the keypad's own scan code: keypad 7 gives 37h with scan code
        // 47h.
        if (num_lock) return pc::KeyPress{static_cast<uint8_t>(k.digit), k.scan};
        // Keypad 9, 5 and 3 end here, before a null name could reach KeyForName.
        if (k.name == nullptr) return std::nullopt;
        return KeyForName(k.name);
    }
    for (const auto& [code, name] : kNamed)
        if (code == key) return KeyForName(name);
    return std::nullopt;
}

bool IsKeypadText(SDL_Keycode key) {
    for (const KeypadKey& k : kKeypad)
        if (k.key == key) return true;
    return false;
}

}  // namespace voxar::host::sdl

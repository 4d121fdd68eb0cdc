#pragma once
// The host keys that do not type text, as the BIOS keyboard service reports them. Printable
// characters come from the host's text input instead, so every keyboard layout types its own
// letters; the keys here are the same on every layout.
#include <SDL_keycode.h>

#include <optional>

#include "pc/bios_keyboard.h"

namespace voxar::host::sdl {

// Esc, Enter, Backspace, Tab (with their ASCII codes), arrows, Home, End, Ins, Del, F1..F12
// (code 0 and the scan code), and with Num Lock on the keypad digits (the digit and the keypad's
// scan code). Nothing for other keys, and for keypad keys with Num Lock off that have no meaning
// here.
std::optional<pc::KeyPress> KeyForHostKey(SDL_Keycode key, bool num_lock);

// True for the keypad keys whose text input must be ignored because KeyForHostKey gives them.
bool IsKeypadText(SDL_Keycode key);

}  // namespace voxar::host::sdl

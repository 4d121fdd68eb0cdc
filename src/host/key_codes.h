#pragma once
// Host keys as the BIOS keyboard service reports them (character, scan code), for the US
// layout's set-1 make codes. The headless script and the window frontend both name keys this way.
#include <optional>
#include <string_view>
#include <vector>

#include "pc/bios_keyboard.h"

namespace voxar::host {

// A printable ASCII character (20h..7Eh) as typed on a US keyboard: letters keep their case,
// a shifted symbol shares the scan code of the key it sits on. Nothing for other characters.
std::optional<pc::KeyPress> KeyForCharacter(char character);

// What the script's `type` presses for one character: a printable one as above, and Tab, Enter
// (CR), Esc and Backspace, the control characters that keys of their own type.
std::optional<pc::KeyPress> KeyForTypedCharacter(char character);

// A named key: space esc enter backspace tab up down left right home end ins del f1..f12
// kp8 kp2 kp4 kp6 (keypad digits with Num Lock on). Names ignore case.
std::optional<pc::KeyPress> KeyForName(std::string_view name);

// Every key name KeyForName knows, in a fixed order (for tools that press them all).
std::vector<std::string_view> KeyNames();

// What a script's `key K` means: one character, or else a name.
std::optional<pc::KeyPress> KeyForScriptWord(std::string_view word);

}  // namespace voxar::host

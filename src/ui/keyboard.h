#pragma once
// Keys as the screens see them: the BIOS keyboard (interrupt 16h) read without waiting. A key is
// a text of one character, or for keys without a character (cursor and function keys) two: code 0
// followed by the scan code.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace voxar::ui {

// Two-character keys: code 0 and the scan code.
namespace keys {
inline const std::string kUp{'\0', '\x48'};
inline const std::string kDown{'\0', '\x50'};
inline const std::string kLeft{'\0', '\x4B'};
inline const std::string kRight{'\0', '\x4D'};
inline const std::string kHome{'\0', '\x47'};
inline const std::string kEnd{'\0', '\x4F'};
inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;
}  // namespace keys

// The next waiting key, taken out of the keyboard buffer; the empty text when none is waiting.
std::string ReadKey(pc::Machine& pc);

// Polls the keyboard until a key arrives and returns it.
std::string WaitForKey(pc::Machine& pc);

// A..Z for a..z; every other code unchanged (no code-page letters).
char UpperCase(char c);

}  // namespace voxar::ui

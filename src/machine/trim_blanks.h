#pragma once
// The text of a dialog line without its leading and trailing blanks: both message dialogs (text
// mode and the picture screen) cut a message into fixed-width lines and centre what is left.
#include <string_view>

namespace voxar::machine {

constexpr std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

}  // namespace voxar::machine

#pragma once
// Text from a script or a command line as a message shows it: printable ASCII as it is, every
// other byte as \xHH, and at most kShownTextLimit characters (cut with "..."), so a NUL, an escape
// sequence or a 10 MB line never reaches the terminal raw.
#include <string>
#include <string_view>

namespace voxar::host {

inline constexpr size_t kShownTextLimit = 80;

std::string ShownText(std::string_view text);

}  // namespace voxar::host

#pragma once
// DOS file names: 8 characters, a dot and an extension of up to 3, upper case. Host names that
// are not valid DOS names get a stable alias in the NAME~N.EXT style, by which they are listed
// and opened. Wildcard masks compile to the 11-character pattern that DOS matches against.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxar::pc::dos_names {

// The 11-character directory form of a DOS name, blank padded: "SONG    VXR".
using FcbName = std::array<char, 11>;

// Upper-cased and cut the way DOS cuts a name (longer parts are silently truncated); nullopt for
// a name DOS would refuse (empty, a forbidden character, more than one dot).
std::optional<std::string> Normalize(std::string_view name);

// The name as DOS would store it when the host name is already a valid 8.3 name, else nullopt.
std::optional<std::string> AsDosName(std::string_view host_name);

FcbName ToFcb(std::string_view dos_name);
std::string FromFcb(const FcbName& fcb);

// "*.VXR" -> "????????VXR": '*' fills the rest of its field with '?', '?' matches any character
// including the padding blank.
FcbName CompileMask(std::string_view mask);
bool Matches(const FcbName& pattern, const FcbName& name);

// DOS names for every host name of one directory, in the same order: valid names keep their
// upper-case form; the others get NAME~N.EXT aliases numbered in host-name order, skipping any
// alias that a valid name of the directory already uses.
std::vector<std::string> AssignNames(const std::vector<std::string>& host_names);

}  // namespace voxar::pc::dos_names

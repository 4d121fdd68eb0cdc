#pragma once
// Script lines that must stop a run before it starts. The parser test and the voxar binary test
// both go through this table.
#include <array>

namespace voxar::host::testing {

inline constexpr std::array kBadScriptLines = {
    "jump 1 2",  // unknown command
    "Wait 1",    // commands are lower case
    "wait",
    "wait -1",
    "wait 1.5",
    "wait 2x",
    "wait idle now",
    "wait 99999999999",  // more frames than the count holds
    "move 320 0",        // off the 320 x 200 screen
    "move 0 200",
    "move -1 5",
    "move 5",
    "move a b",
    "click 10",
    "click 400 10",
    "down middle",
    "up",
    "key",
    "key f13",
    "key ab",
    "key a b",
    "type",
    "type caf\xc3\xa9",  // no key types a non-ASCII character
    "shot",
    "quit now",
};

}  // namespace voxar::host::testing

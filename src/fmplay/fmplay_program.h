#pragma once
// The standalone player: plays "ZUZOVIZ.VXR" from the current directory on the FM synthesizer
// until a key is pressed, then silences it and ends with exit code 0. A file it cannot play
// ends it with a message on standard error and exit code 1.
#include "pc/machine.h"

namespace voxar::fmplay {

inline constexpr char kSongFileName[] = "ZUZOVIZ.VXR";
inline constexpr uint32_t kMostTracks = 32;

// The program's entry; ends through DOS function 4Ch.
[[noreturn]] void RunFmplay(pc::Machine& machine);

}  // namespace voxar::fmplay

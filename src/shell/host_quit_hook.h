#pragma once
// Lets the host ask, before it ends the program from outside (its window closed), whether a song
// would be lost: the program points interrupt 23h at a routine that answers the host's query
//   in:  AX = 5651h          out: AX = 1 when a song is in memory, else 0
// Any other call of the vector leaves the registers alone, as the default handler does.
#include "pc/pc.h"
#include "state/app_state.h"

namespace voxar::shell {

// `state` must outlive the program's run on `pc`.
void InstallHostQuitHook(pc::Pc& pc, const state::AppState& state);

}  // namespace voxar::shell

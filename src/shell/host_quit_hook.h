#pragma once
// Lets the host ask, before it ends the program from outside (its window closed), whether a song
// would be lost: the program points interrupt 23h at a routine that answers the host's query
//   in:  AX = 5651h          out: AX = 1 when a song is in memory, else 0
// Any other call of the vector leaves the registers alone, as the default handler does.
#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::shell {

// The hook answers for as long as this object lives; then vector 23h gets back what it held, so
// the host never asks a state record that no longer exists.
class InstalledHostQuitHook {
  public:
    InstalledHostQuitHook(pc::Machine& pc, const state::AppState& state);
    ~InstalledHostQuitHook();
    InstalledHostQuitHook(const InstalledHostQuitHook&) = delete;
    InstalledHostQuitHook& operator=(const InstalledHostQuitHook&) = delete;

  private:
    pc::Cpu& cpu_;
    pc::FarPointer previous_;
};

}  // namespace voxar::shell

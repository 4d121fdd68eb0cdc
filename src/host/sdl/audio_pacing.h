#pragma once
// How a real-time frontend paces the emulation at each retrace: to the audio device's own
// consumption while it plays (sleep until the newest sample is no further ahead of the listener
// than the target), else to the wall clock. Shared by the desktop window and the player.
#include <chrono>

#include "host/pacer.h"
#include "host/sdl/audio_output.h"
#include "pc/timing.h"

namespace voxar::host::sdl {

// How long the device's own buffer holds.
std::chrono::microseconds DeviceBufferTime(const AudioOutput& audio);

class AudioPacing {
  public:
    // The newest sample may be this far ahead of what the listener hears.
    void set_target(std::chrono::microseconds target) { target_ = target; }
    std::chrono::microseconds target() const { return target_; }

    // Sleeps as the device (or, without one that plays, the wall clock) asks; `virtual_now` is
    // the machine's clock. A held device is not waited for: it starts at the push that brings
    // the ring to its level. An underrun leaves nothing ahead, so the run goes on at once
    // without catching up on what it missed.
    void pace(AudioOutput* audio, pc::Tick virtual_now);

  private:
    std::chrono::microseconds target_{0};
    Pacer wall_pacer_;
};

}  // namespace voxar::host::sdl

#pragma once
// Keeps the free-running virtual clock in step with real time: at each retrace the frontend asks
// how long to sleep so that real time catches up with virtual time. After a stall (the host was
// busy, the process was stopped) the reference is reset rather than caught up, so the program
// never races through the frames it missed.
#include <chrono>

#include "pc/timing.h"

namespace voxar::host {

class Pacer {
  public:
    using Clock = std::chrono::steady_clock;

    // Real time may run this far ahead of virtual time before the reference is reset.
    static constexpr std::chrono::milliseconds kStallLimit{100};

    // The instant to sleep until, given the virtual time and the real time now. The first call
    // sets the reference and asks for no sleep.
    Clock::time_point wake_time(pc::Tick virtual_now, Clock::time_point real_now);

  private:
    bool started_ = false;
    pc::Tick reference_tick_ = 0;
    Clock::time_point reference_time_{};
};

}  // namespace voxar::host

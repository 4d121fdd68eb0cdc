#include "host/pacer.h"

namespace voxar::host {

Pacer::Clock::time_point Pacer::wake_time(pc::Tick virtual_now, Clock::time_point real_now) {
    if (!started_ || virtual_now < reference_tick_) {
        started_ = true;
        reference_tick_ = virtual_now;
        reference_time_ = real_now;
        return real_now;
    }
    // Microseconds keep the product inside 64 bits for half a year of virtual time.
    pc::Tick elapsed_ticks = virtual_now - reference_tick_;
    std::chrono::microseconds elapsed{
        static_cast<int64_t>(elapsed_ticks * 1'000'000 / pc::kPitInputHz)};
    Clock::time_point due = reference_time_ + elapsed;
    if (real_now - due > kStallLimit) {
        reference_tick_ = virtual_now;
        reference_time_ = real_now;
        return real_now;
    }
    return due;
}

}  // namespace voxar::host

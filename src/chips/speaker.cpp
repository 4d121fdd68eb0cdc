#include "chips/speaker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voxar::chips {

namespace {
constexpr double kSliceRateHz = 49716.0 * SpeakerTone::kOversampling;
constexpr double kCutoffHz = 20000.0;
// Peak of the square wave once the DC is gone: half of the 16-bit range.
constexpr float kAmplitude = 16384.0f;
// One-pole DC blocker at about 5 Hz.
constexpr float kDcPole = 0.99937f;
// Below this the blocker's output is silence; flushing it keeps the arithmetic out of denormals.
constexpr float kDcFloor = 1e-4f;
}  // namespace

SpeakerTone::SpeakerTone() {
    // Blackman-windowed sinc, normalised to unity gain at DC; taps[0] weighs the oldest slice.
    std::array<double, kTaps> taps{};
    double sum = 0;
    const double centre = (kTaps - 1) / 2.0;
    for (size_t i = 0; i < kTaps; ++i) {
        double x = static_cast<double>(i) - centre;
        double w = 2 * kCutoffHz / kSliceRateHz;
        double sinc = x == 0 ? w : std::sin(std::numbers::pi * w * x) / (std::numbers::pi * x);
        double phase = 2 * std::numbers::pi * static_cast<double>(i) / (kTaps - 1);
        double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
        taps[i] = sinc * window;
        sum += taps[i];
    }
    // A step at tick q of the window covers the rest of its slice and every later slice.
    double later = 0;
    for (size_t slice = kTaps; slice-- > 0;) {
        const double tap = taps[slice] / sum;
        for (uint32_t t = 0; t < kSliceTicks; ++t) {
            const double covered = static_cast<double>(kSliceTicks - t) / kSliceTicks;
            step_response_[slice * kSliceTicks + t] = static_cast<float>(later + tap * covered);
        }
        later += tap;
    }
}

void SpeakerTone::set_input(uint64_t tick, bool high) {
    if (count_ == kMaxPendingChanges) {
        // Full: the newest pulse gives way, so the level from here on is still right.
        --count_;
        last_level_ = static_cast<float>(last_level_) - pending(count_).step > 0.5f;
    }
    const float step = static_cast<float>(high) - static_cast<float>(last_level_);
    ring_[(head_ + count_) % kMaxPendingChanges] = {tick, step};
    ++count_;
    last_level_ = high;
}

void SpeakerTone::generate(std::span<int16_t> out) {
    if (count_ == 0 && dc_out_ == 0 && dc_in_ == base_level_ * 2 * kAmplitude) {
        // Settled: no change in the window and the DC blocker at rest, so every sample is the
        // 0 the loop below would give, and nothing else moves.
        std::fill(out.begin(), out.end(), int16_t{0});
        next_sample_ += out.size();
        return;
    }
    for (int16_t& sample : out) {
        // The window of this sample's filter: the 48 slices that end with the sample.
        // (It starts before tick 0 for the first samples, where the input was low.)
        const uint64_t window_end = (next_sample_ + 1) * kTicksPerSample;
        const auto window_start = static_cast<int64_t>(window_end) - int64_t{kWindowTicks};
        while (count_ > 0 && static_cast<int64_t>(pending(0).tick) < window_start) {
            base_level_ += pending(0).step;
            head_ = (head_ + 1) % kMaxPendingChanges;
            --count_;
        }
        float filtered = base_level_;
        for (size_t k = 0; k < count_ && pending(k).tick < window_end; ++k)
            filtered += pending(k).step *
                        step_response_[static_cast<int64_t>(pending(k).tick) - window_start];
        float x = filtered * 2 * kAmplitude;
        float y = x - dc_in_ + kDcPole * dc_out_;
        if (std::fabs(y) < kDcFloor) y = 0;
        dc_in_ = x;
        dc_out_ = y;
        const float rounded = y + (y < 0 ? -0.5f : 0.5f);
        sample = static_cast<int16_t>(std::clamp(rounded, -32768.0f, 32767.0f));
        ++next_sample_;
    }
}

}  // namespace voxar::chips

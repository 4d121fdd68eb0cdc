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
}  // namespace

SpeakerTone::SpeakerTone() {
    // Blackman-windowed sinc, normalised to unity gain at DC.
    double sum = 0;
    const double centre = (kTaps - 1) / 2.0;
    for (size_t i = 0; i < kTaps; ++i) {
        double x = static_cast<double>(i) - centre;
        double w = 2 * kCutoffHz / kSliceRateHz;
        double sinc = x == 0 ? w : std::sin(std::numbers::pi * w * x) / (std::numbers::pi * x);
        double phase = 2 * std::numbers::pi * static_cast<double>(i) / (kTaps - 1);
        double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
        taps_[i] = static_cast<float>(sinc * window);
        sum += sinc * window;
    }
    for (float& t : taps_)
        t = static_cast<float>(t / sum);
}

void SpeakerTone::set_input(uint64_t tick, bool high) {
    changes_.push_back({tick, high});
}

// The mean input level over the ticks [start, end), consuming the changes inside.
float SpeakerTone::slice_level(uint64_t start, uint64_t end) {
    uint64_t covered = 0, at = start;
    while (!changes_.empty() && changes_.front().tick < end) {
        uint64_t t = std::max(changes_.front().tick, start);
        if (level_) covered += t - at;
        at = t;
        level_ = changes_.front().high;
        changes_.pop_front();
    }
    if (level_) covered += end - at;
    return static_cast<float>(covered) / static_cast<float>(end - start);
}

void SpeakerTone::generate(std::span<int16_t> out) {
    constexpr uint64_t kSliceTicks = kTicksPerSample / kOversampling;
    for (int16_t& sample : out) {
        uint64_t base = next_sample_ * kTicksPerSample;
        for (uint32_t k = 0; k < kOversampling; ++k) {
            uint64_t start = base + k * kSliceTicks;
            history_[history_at_] = slice_level(start, start + kSliceTicks);
            history_at_ = (history_at_ + 1) % kTaps;
        }
        float filtered = 0;
        for (size_t i = 0; i < kTaps; ++i)
            filtered += taps_[i] * history_[(history_at_ + i) % kTaps];
        float x = filtered * 2 * kAmplitude;
        float y = x - dc_in_ + kDcPole * dc_out_;
        dc_in_ = x;
        dc_out_ = y;
        sample = static_cast<int16_t>(std::clamp(std::lround(y), -32768l, 32767l));
        ++next_sample_;
    }
}

}  // namespace voxar::chips

// The PC-speaker tone: a square wave from PIT channel 2 must come out band-limited, at a sane
// level, without aliases of its overtones and without a residue when the input stops moving.
#include "chips/speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace voxar::chips {
namespace {

// The emulated PC counts exactly 24 PIT ticks per output sample, so in sample time the PIT runs at
// 24 x 49716 Hz (1 193 184 Hz; the crystal gives 1 193 182).
constexpr double kPitHz = 24.0 * 49716.0;
constexpr double kSampleHz = 49716.0;

// A PIT mode-3 square wave of `divisor` counts for `samples` output samples.
std::vector<int16_t> square(uint32_t divisor, size_t samples) {
    SpeakerTone speaker;
    std::vector<int16_t> out(samples);
    const uint64_t end_tick = samples * SpeakerTone::kTicksPerSample;
    const uint64_t high = (divisor + 1) / 2;  // odd counts give the extra count to the high half
    uint64_t tick = 0;
    size_t done = 0;
    bool level = true;
    while (tick < end_tick) {
        // Hand over the changes in chunks of 100 samples, as the PC renders between events.
        const size_t chunk_end = std::min(samples, done + 100);
        while (tick < chunk_end * SpeakerTone::kTicksPerSample) {
            speaker.set_input(tick, level);
            tick += level ? high : divisor - high;
            level = !level;
        }
        speaker.generate(std::span(out).subspan(done, chunk_end - done));
        done = chunk_end;
    }
    return out;
}

// Amplitude of the partial at `freq_hz` (least-squares fit of a sinusoid), over [from, end).
double amplitude(const std::vector<int16_t>& v, double freq_hz, size_t from) {
    const double w = 2.0 * std::acos(-1.0) * freq_hz / kSampleHz;
    double re = 0, im = 0;
    for (size_t i = from; i < v.size(); ++i) {
        re += v[i] * std::cos(w * static_cast<double>(i));
        im += v[i] * std::sin(w * static_cast<double>(i));
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(v.size() - from);
}

double rms(const std::vector<int16_t>& v, size_t from) {
    double sum = 0;
    for (size_t i = from; i < v.size(); ++i)
        sum += double(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(v.size() - from));
}

double db(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST(SpeakerTone, OneKilohertzHasItsOddHarmonicsAndALoudLevel) {
    const uint32_t divisor = 1193;  // 1000.15 Hz
    const double f0 = kPitHz / divisor;
    const auto v = square(divisor, 49716);
    const size_t settle = 10000;  // past the cone's start-up transient
    const double a1 = amplitude(v, f0, settle);
    // A square wave of peak A has partials 4A/(pi k) at odd k: about half of full scale here.
    EXPECT_GT(a1, 0.5 * 4 / std::acos(-1.0) * 16384);
    EXPECT_LT(a1, 1.5 * 4 / std::acos(-1.0) * 16384);
    for (int k : {3, 5, 7}) {
        EXPECT_NEAR(amplitude(v, f0 * k, settle) / a1, 1.0 / k, 0.1 / k) << "harmonic " << k;
    }
    for (int k : {2, 4, 6}) {
        EXPECT_LT(db(amplitude(v, f0 * k, settle) / a1), -40.0) << "harmonic " << k;
    }
    const int peak =
        std::abs(*std::max_element(v.begin() + settle, v.end(), [](int16_t a, int16_t b) {
            return std::abs(int{a}) < std::abs(int{b});
        }));
    EXPECT_GT(peak, 12000);
    EXPECT_LE(peak, 32767);
}

TEST(SpeakerTone, FifteenKilohertzLeavesNoAliasesBelowTheTone) {
    // 15103 Hz (79 counts, prime to the 24 ticks of a sample, so no overtone folds onto the
    // tone itself): all its overtones lie above the output's Nyquist frequency.
    const uint32_t divisor = 79;
    const double f0 = kPitHz / divisor;
    const auto v = square(divisor, 49716);
    const size_t settle = 10000;
    const double a1 = amplitude(v, f0, settle);
    ASSERT_GT(a1, 5000);
    // Where the odd overtones would fold back to if they were sampled without a filter.
    for (int k = 3; k <= 15; k += 2) {
        double alias = std::fmod(f0 * k, kSampleHz);
        if (alias > kSampleHz / 2) alias = kSampleHz - alias;
        if (alias < 20.0) continue;
        EXPECT_LT(db(amplitude(v, alias, settle) / a1), -50.0)
            << "harmonic " << k << " at " << alias;
    }
    // And all in all: once the tone itself is taken out, what is left is a small floor.
    const double w = 2.0 * std::acos(-1.0) * f0 / kSampleHz;
    double re = 0, im = 0;
    for (size_t i = settle; i < v.size(); ++i) {
        re += v[i] * std::cos(w * static_cast<double>(i));
        im += v[i] * std::sin(w * static_cast<double>(i));
    }
    const double n = static_cast<double>(v.size() - settle);
    re = 2 * re / n;
    im = 2 * im / n;
    double residual = 0;
    for (size_t i = settle; i < v.size(); ++i) {
        const double fit =
            re * std::cos(w * static_cast<double>(i)) + im * std::sin(w * static_cast<double>(i));
        residual += (v[i] - fit) * (v[i] - fit);
    }
    EXPECT_LT(db(std::sqrt(residual / n) / rms(v, settle)), -40.0);
}

TEST(SpeakerTone, ConstantInputSettlesToSilence) {
    struct Case {
        bool level;
        int max_step;  // largest change between two samples: no click beyond the edge itself
    };
    for (const Case c : {Case{false, 0}, Case{true, 20000}}) {
        SpeakerTone speaker;
        speaker.set_input(0, c.level);
        std::vector<int16_t> v(3 * 49716);
        speaker.generate(v);
        int step = 0;
        for (size_t i = 1; i < v.size(); ++i)
            step = std::max(step, std::abs(v[i] - v[i - 1]));
        EXPECT_LE(step, c.max_step) << "input " << c.level;
        const auto tail = std::vector<int16_t>(v.end() - 4971, v.end());
        EXPECT_LE(*std::max_element(tail.begin(), tail.end()), 1) << "input " << c.level;
        EXPECT_GE(*std::min_element(tail.begin(), tail.end()), -1) << "input " << c.level;
    }
}

TEST(SpeakerTone, AnEdgeLandsAtItsTick) {
    // A single rise in the middle of sample 1000: the output stays quiet before the filter's
    // reach and has moved by the sample after it.
    SpeakerTone speaker;
    speaker.set_input(1000 * SpeakerTone::kTicksPerSample + 12, true);
    std::vector<int16_t> v(1200);
    speaker.generate(v);
    for (size_t i = 0; i < 980; ++i)
        ASSERT_EQ(v[i], 0) << i;
    EXPECT_GT(*std::max_element(v.begin() + 1000, v.begin() + 1040), 8000);
}

TEST(SpeakerTone, MoreChangesThanTheRingHoldsKeepTheLevelAfterThem) {
    // A burst of 1-tick pulses longer than the change ring, ending high, all handed over before
    // one render; then a fall 400 samples later must still show as a full fall.
    SpeakerTone speaker;
    const size_t burst = SpeakerTone::kMaxPendingChanges + 905;  // odd: the last change is high
    for (size_t k = 0; k < burst; ++k)
        speaker.set_input(k, k % 2 == 0);
    const uint64_t fall = (1000 + 400) * SpeakerTone::kTicksPerSample;
    std::vector<int16_t> v(1000);
    speaker.generate(v);
    speaker.set_input(fall, false);
    std::vector<int16_t> after(800);
    speaker.generate(after);
    EXPECT_LT(after[420] - after[380], -20000);
}

}  // namespace
}  // namespace voxar::chips

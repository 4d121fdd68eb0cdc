// What the chips make of the player's writes: the emulated PC's mixed output (49716 Hz, one
// sample every 24 PIT ticks), measured by its zero crossings and its note onsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pc/timing.h"
#include "player_test_support.h"

namespace voxar::player {
namespace {

using testing::Bench;

constexpr double kSampleHz = static_cast<double>(pc::kPitInputHz) / pc::kTicksPerOplSample;

// A pure tone: the modulator silent (level 3Fh), the carrier at full level, both multiplier 1
// with sustain, instant attack, no decay, sustain level 0, the fastest release.
constexpr std::array<uint8_t, 13> kSineInstrument = {2,    0x21, 0x3F, 0xF0, 0x0F, 0x00, 0x00,
                                                     0x21, 0x00, 0xF0, 0x0F, 0x00, 0x00};

// Both chips summed, on the -1..1 scale of one chip at full range.
std::vector<float> Output(Bench& bench) {
    bench.machine.sound().render_to(bench.machine.now());
    const pc::ChipSamples chips = bench.machine.sound().take_samples();
    std::vector<float> out(chips.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] =
            (static_cast<float>(chips.fm[i]) + static_cast<float>(chips.speaker[i])) / 32768.0f;
    return out;
}

// Frequency from the rising zero crossings in [from, from + count), interpolated between
// samples.
double MeasuredHz(const std::vector<float>& samples, size_t from, size_t count) {
    double first = -1, last = -1;
    size_t crossings = 0;
    for (size_t i = from + 1; i < from + count && i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double t = static_cast<double>(i - 1) +
                             samples[i - 1] / (static_cast<double>(samples[i - 1]) - samples[i]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return static_cast<double>(crossings - 1) / (last - first) * kSampleHz;
}

size_t SampleAt(pc::Tick tick) {
    return static_cast<size_t>(tick / pc::kTicksPerOplSample);
}

TEST(PlayerAudio, AnFmA4SoundsAtTheChipsFrequencyForFNumber241hBlock4) {
    Bench bench(1);
    bench.SetInstrument(1, kSineInstrument);
    bench.SetCell(0, 0, 0, {0x4A, 1, 0, 0});
    bench.StartFm(testing::kWaits);
    bench.RunTicks(90);  // about 1.3 s
    const std::vector<float> samples = Output(bench);
    const size_t onset = SampleAt(bench.TickStarts()[0]);
    // F-number x sample rate / 2^(20 - block): 577 x 49716 / 65536 = 437.7 Hz.
    const double expected = 0x241 * kSampleHz / (1 << 16);
    const double measured = MeasuredHz(samples, onset + 5000, 50000);
    EXPECT_NEAR(measured, expected, expected * 0.005);
    RecordProperty("fm_a4_hz", std::to_string(measured));
    std::printf("FM A-4: %.3f Hz measured, %.3f Hz expected\n", measured, expected);
}

TEST(PlayerAudio, ASpeakerA4SoundsAtTheInputClockOverItsDivisor) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {0x4A, 0, 0, 0});
    bench.StartSpeaker();
    bench.RunTicks(90);
    const std::vector<float> samples = Output(bench);
    const size_t onset = SampleAt(bench.TickStarts()[0]);
    const double expected = static_cast<double>(pc::kPitInputHz) / 0x0A98;  // 440.0 Hz
    const double measured = MeasuredHz(samples, onset + 5000, 50000);
    EXPECT_NEAR(measured, expected, expected * 0.005);
    RecordProperty("speaker_a4_hz", std::to_string(measured));
    std::printf("speaker A-4: %.3f Hz measured, %.3f Hz expected\n", measured, expected);
}

// The first sample, from `from` on, that is clearly not silence after at least `quiet`
// silent samples.
size_t Onset(const std::vector<float>& samples, size_t from, size_t quiet) {
    size_t silent = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 1e-3f) {
            if (silent >= quiet) return i;
            silent = 0;
        } else {
            ++silent;
        }
    }
    return samples.size();
}

TEST(PlayerAudio, APatternAtSpeed7LastsAsLongInTheSoundAsInTheTrace) {
    Bench bench(1);
    bench.SetInstrument(1, kSineInstrument);
    bench.SetOrder(1, 1);
    bench.SetCell(0, 0, 0, {0x4A, 1, 0, 0});
    bench.SetCell(0, 32, 0, {0, 0, 0xF, 0x02});
    bench.SetCell(1, 0, 0, {0x4A, 1, 0, 0});
    bench.StartFm(testing::kWaits, 1, 0);
    bench.RunTicks(64 * 7 + 10);
    const std::vector<float> samples = Output(bench);
    const size_t first = Onset(samples, 0, 500);
    const size_t second = Onset(samples, first + 1000, 1000);
    ASSERT_LT(second, samples.size());
    const double span_ticks = static_cast<double>(second - first) * pc::kTicksPerOplSample;
    const double pattern_ticks = 64.0 * 7.0 * 0x428F;  // 6.3976 s
    EXPECT_NEAR(span_ticks, pattern_ticks, pc::kTicksPerOplSample);
    RecordProperty("pattern_span_ticks", std::to_string(span_ticks));
    std::printf("pattern span %.0f ticks in the sound, %.0f in the trace\n", span_ticks,
                pattern_ticks);
}

}  // namespace
}  // namespace voxar::player

#include "host/sdl/stream_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "host/resampler.h"

namespace voxar::host::sdl {
namespace {

constexpr double kInputHz = kOplSampleRateHz;
constexpr double kOutputHz = 48000.0;
constexpr size_t kFrameSamples = 710;  // what one 70 Hz frame of the chip's output brings

struct Resampled {
    std::vector<float> out;
    double longest_hold_ms = 0;  // output still held back inside the filter after a push
};

// A sine of `hz` at amplitude 0.5, pushed a frame at a time for `seconds`.
Resampled ResampleSine(double hz, double seconds) {
    std::string error;
    std::optional<StreamResampler> resampler = StreamResampler::Create(kInputHz, kOutputHz, error);
    EXPECT_TRUE(resampler) << error;
    Resampled run;
    if (!resampler) return run;
    std::vector<float> frame(kFrameSamples);
    size_t pushed = 0;
    while (static_cast<double>(pushed) < seconds * kInputHz) {
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] =
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz *
                                                  static_cast<double>(pushed + i) / kInputHz));
        pushed += frame.size();
        resampler->push(frame, run.out);
        if (pushed > 4 * kFrameSamples) {  // past the filter's start-up
            double due = static_cast<double>(pushed) * kOutputHz / kInputHz;
            double held = due - static_cast<double>(run.out.size());
            run.longest_hold_ms = std::max(run.longest_hold_ms, held * 1000.0 / kOutputHz);
        }
    }
    return run;
}

// RMS of the second half, in dB relative to the input's 0.5 amplitude.
double LevelDb(const std::vector<float>& out) {
    double sum = 0;
    size_t from = out.size() / 2;
    for (size_t i = from; i < out.size(); ++i)
        sum += static_cast<double>(out[i]) * out[i];
    double rms = std::sqrt(sum / static_cast<double>(out.size() - from));
    return 20 * std::log10(rms / (0.5 / std::sqrt(2.0)) + 1e-30);
}

TEST(StreamResampler, PassesTheAudibleBandAndAliasesNothingAboveTheOutputNyquist) {
    struct Case {
        double hz;
        double min_db, max_db;
    } cases[] = {
        {1000, -0.05, 0.05},
        {16000, -0.05, 0.05},
        {20000, -0.1, 0.05},
        {24500, -300, -90},  // above 24 kHz: would fold back to 23.5 kHz
    };
    for (const Case& c : cases) {
        Resampled run = ResampleSine(c.hz, 0.5);
        double db = LevelDb(run.out);
        EXPECT_GE(db, c.min_db) << c.hz << " Hz";
        EXPECT_LE(db, c.max_db) << c.hz << " Hz";
    }
}

// The key-to-sound budget counts on a sample waiting at most this long inside the filter.
TEST(StreamResampler, HoldsASampleBackForAtMostFourAndAHalfMilliseconds) {
    Resampled run = ResampleSine(440, 2.0);
    EXPECT_GT(run.longest_hold_ms, 0.5);  // a real filter: something is always held
    EXPECT_LE(run.longest_hold_ms, 4.5);
}

std::vector<float> Tone(size_t count, size_t from) {
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<float>(0.25 * std::sin(static_cast<double>(from + i) * 0.05));
    return v;
}

// Silence is not filtered: it comes out as zeros in the right number, and the next sound comes
// out exactly as from a fresh filter, after those zeros.
TEST(StreamResampler, LongSilenceSkipsTheFilterAndTheNextSoundStartsAFreshOne) {
    std::string error;
    auto resampler = StreamResampler::Create(kInputHz, kOutputHz, error);
    auto fresh = StreamResampler::Create(kInputHz, kOutputHz, error);
    ASSERT_TRUE(resampler && fresh) << error;

    std::vector<float> out, expected;
    uint64_t in = 0;
    const std::vector<float> silence(kFrameSamples, 0.0f);
    for (int frame = 0; frame < 20; ++frame) {  // a tone, then 14 frames of silence
        std::vector<float> block = frame < 6 ? Tone(kFrameSamples, in) : silence;
        resampler->push(block, out);
        in += block.size();
    }
    const size_t due = static_cast<size_t>(in * 48000 / 49716);
    ASSERT_EQ(out.size(), due);  // the silence brought out what the filter held back
    const size_t silent_end = out.size();
    for (int frame = 0; frame < 6; ++frame) {
        std::vector<float> block = Tone(kFrameSamples, static_cast<size_t>(frame) * kFrameSamples);
        resampler->push(block, out);
        fresh->push(block, expected);
    }
    ASSERT_EQ(out.size() - silent_end, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + silent_end));
    // The quiet tail before the new sound is exactly zero.
    for (size_t i = silent_end - 2000; i < silent_end; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
}

}  // namespace
}  // namespace voxar::host::sdl

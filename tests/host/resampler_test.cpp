// The 49716 -> 48000 Hz resampler: length, pitch and level of a tone survive, fed in frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/resampler.h"

namespace voxar::host {
namespace {

std::vector<float> Sine(double hz, double rate_hz, size_t count, float amplitude) {
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] =
            amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate_hz));
    return samples;
}

int RisingZeroCrossings(const std::vector<float>& samples, size_t from, size_t to) {
    int count = 0;
    for (size_t i = from + 1; i < to; ++i)
        count += samples[i - 1] < 0 && samples[i] >= 0;
    return count;
}

TEST(Resampler, KeepsTheDurationPitchAndLevelOfATone) {
    std::string error;
    auto resampler = Resampler::Create(kOplSampleRateHz, kOutputSampleRateHz, error);
    ASSERT_TRUE(resampler.has_value()) << error;
    std::vector<float> input = Sine(1000.0, kOplSampleRateHz, 49716, 0.5f);  // one second

    std::vector<float> output;
    for (size_t at = 0; at < input.size(); at += 709)  // about one frame's worth at a time
        resampler->push(std::span(input).subspan(at, std::min<size_t>(709, input.size() - at)),
                        output);
    resampler->finish(output);

    EXPECT_NEAR(static_cast<double>(output.size()), 48000.0, 1.0);
    // Away from the filter's start and end: 1000 cycles a second at the new rate.
    EXPECT_NEAR(RisingZeroCrossings(output, 4800, 43200), 800, 1);
    float peak = 0;
    for (size_t i = 4800; i < 43200; ++i)
        peak = std::max(peak, std::abs(output[i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
}

TEST(Resampler, TheSameInputGivesTheSameOutput) {
    std::string error;
    std::vector<float> input = Sine(440.0, kOplSampleRateHz, 20000, 0.8f);
    std::vector<float> first, second;
    for (std::vector<float>* out : {&first, &second}) {
        auto resampler = Resampler::Create(kOplSampleRateHz, kOutputSampleRateHz, error);
        ASSERT_TRUE(resampler.has_value());
        resampler->push(input, *out);
        resampler->finish(*out);
    }
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace voxar::host

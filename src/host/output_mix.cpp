/*
 * Sums the two sources sample by sample into floats and bends only the loud peaks.
 */
#include "host/output_mix.h"

#include <cmath>

namespace voxar::host {

namespace {
constexpr float kKnee = 0.75f;
}  // namespace

std::vector<float> MixForOutput(const pc::ChipSamples& samples) {
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < out.size(); ++i) {
        float x =
            (static_cast<float>(samples.fm[i]) + static_cast<float>(samples.speaker[i])) / 65536.0f;
        if (x > kKnee || x < -kKnee) {
            const float sign = x < 0 ? -1.0f : 1.0f;
            const float over = std::fabs(x) - kKnee;
            // A sum of 65536 gives x = 1.0, over = 0.25 and a result of about 0.94.
            x = sign * (kKnee + (1 - kKnee) * std::tanh(over / (1 - kKnee)));
        }
        out[i] = x;
    }
    return out;
}

}  // namespace voxar::host

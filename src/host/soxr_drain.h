#pragma once
// The one loop both resamplers run libsoxr with: feed the input, take everything it gives back.
#include <cstddef>
#include <vector>

struct soxr;  // libsoxr's resampler (soxr_t)

namespace voxar::host {

// Feeds `count` samples to the resampler and appends what it gives to `out`, `room` samples at a
// time, until it has taken all the input and gives less than asked for. A null input ends the
// stream: then until it gives nothing more. Returns the number of samples appended.
size_t SoxrProcessAll(soxr* resampler, const float* input, size_t count, size_t room,
                      std::vector<float>& out);

}  // namespace voxar::host

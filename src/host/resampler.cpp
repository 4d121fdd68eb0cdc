/*
 * Wraps one libsoxr stream: push() and finish() both go through process(), which appends to the
 * caller's vector. finish() ends the stream, so it comes after the last push().
 */
#include "host/resampler.h"

#include <soxr.h>

#include "host/soxr_drain.h"

namespace voxar::host {

void Resampler::Free::operator()(soxr* s) const {
    soxr_delete(s);
}

std::optional<Resampler> Resampler::Create(double input_hz, double output_hz, std::string& error) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t failure = nullptr;
    soxr_t s = soxr_create(input_hz, output_hz, 1, &failure, &io, &quality, &runtime);
    if (failure != nullptr || s == nullptr) {
        error = std::string("resampler: ") + (failure != nullptr ? failure : "cannot start");
        if (s != nullptr) soxr_delete(s);
        return std::nullopt;
    }
    return Resampler(s, output_hz / input_hz);
}

void Resampler::push(std::span<const float> input, std::vector<float>& out) {
    // An empty span may have a null data pointer, which process() would pass on as the end of the
    // stream.
    if (!input.empty()) process(input.data(), input.size(), out);
}

void Resampler::finish(std::vector<float>& out) {
    process(nullptr, 0, out);
}

// A null input tells libsoxr that the stream has ended; it then gives out what it holds.
void Resampler::process(const float* input, size_t count, std::vector<float>& out) {
    // The expected output plus some slack: 1000 samples from 49716 to 48000 Hz give 965 + 256 =
    // 1221. At the end `count` is 0, leaving 256.
    const size_t room = static_cast<size_t>(static_cast<double>(count) * ratio_) + 256;
    SoxrProcessAll(soxr_.get(), input, count, room, out);
}

}  // namespace voxar::host

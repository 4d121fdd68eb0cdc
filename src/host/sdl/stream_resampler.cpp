#include "host/sdl/stream_resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

#include "host/soxr_drain.h"

namespace voxar::host::sdl {

namespace {
// Passband edge as a fraction of the output's Nyquist frequency (libsoxr's default: 0.913).
constexpr double kPassbandEnd = 0.85;
// 2^8-point transforms: the shortened filter still fits, the blocks stay short.
constexpr unsigned kLog2BlockSize = 8;
constexpr unsigned kLog2SmallestBlockSize = 6;
// Zero input samples after which the filter holds nothing but zeros: far more than its length
// and the block it holds back (82 ms at 49716 Hz).
constexpr uint64_t kQuietInput = 4096;
}  // namespace

void StreamResampler::Free::operator()(soxr* s) const {
    soxr_delete(s);
}

std::optional<StreamResampler> StreamResampler::Create(double input_hz, double output_hz,
                                                       std::string& error) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    quality.passband_end = kPassbandEnd;
    quality.stopband_begin = 1.0;
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    runtime.log2_large_dft_size = kLog2BlockSize;
    runtime.log2_min_dft_size = kLog2SmallestBlockSize;
    soxr_error_t failure = nullptr;
    soxr* s = soxr_create(input_hz, output_hz, 1, &failure, &io, &quality, &runtime);
    if (failure != nullptr || s == nullptr) {
        error = std::string("libsoxr: ") + (failure != nullptr ? failure : "cannot resample");
        if (s != nullptr) soxr_delete(s);
        return std::nullopt;
    }
    return StreamResampler(s, static_cast<uint64_t>(std::llround(input_hz)),
                           static_cast<uint64_t>(std::llround(output_hz)));
}

void StreamResampler::push(std::span<const float> input, std::vector<float>& out) {
    bool silent = std::all_of(input.begin(), input.end(), [](float x) { return x == 0.0f; });
    zero_run_ = silent ? zero_run_ + input.size() : 0;
    if (bypassed_ && !silent) {
        // Sound again: a fresh filter starts from this sample; before it there was only zero.
        soxr_clear(soxr_.get());
        bypassed_ = false;
    }
    input_total_ += input.size();
    if (!bypassed_) filter(input, out);
    if (zero_run_ >= kQuietInput) {
        // Silence in and out: what the filter still holds back is zeros, given now, and from
        // here on the output keeps up with the input's count.
        bypassed_ = true;
        uint64_t due = output_due();
        if (due > output_total_) out.resize(out.size() + (due - output_total_), 0.0f);
        output_total_ = std::max(due, output_total_);
    }
}

void StreamResampler::filter(std::span<const float> input, std::vector<float>& out) {
    if (input.empty()) return;  // a null input would end the stream
    const size_t room = input.size() * output_hz_ / input_hz_ + 1024;
    output_total_ += SoxrProcessAll(soxr_.get(), input.data(), input.size(), room, out);
}

}  // namespace voxar::host::sdl

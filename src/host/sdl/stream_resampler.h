#pragma once
// The device path's sample-rate conversion: libsoxr "high quality" (linear phase, one thread,
// float) with a shorter filter on small transform blocks. libsoxr releases output a block at a
// time, so a sample waits inside the filter until its block is full: up to 17 ms with the default
// filter and blocks, which the key-to-sound latency cannot afford. The passband here ends at
// 85 % of the device's Nyquist frequency (20.4 kHz at 48 kHz) instead of 91 %; the stop band
// still begins at Nyquist, so nothing aliases, and the filter fits 256-point blocks: a sample
// waits 1.3 to 4 ms. Files keep host/resampler.h, whose output is fixed byte for byte.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct soxr;

namespace voxar::host::sdl {

class StreamResampler {
  public:
    // Nothing, with the reason in `error`, when libsoxr refuses the rates.
    static std::optional<StreamResampler> Create(double input_hz, double output_hz,
                                                 std::string& error);
    // Appends to `out` what the input so far yields. A long silence (the chips idle) is not run
    // through the filter: its output is silence too, given as the count of samples due, and the
    // filter starts afresh with the next sound.
    void push(std::span<const float> input, std::vector<float>& out);

  private:
    struct Free {
        void operator()(soxr* s) const;
    };
    StreamResampler(soxr* s, uint64_t input_hz, uint64_t output_hz)
        : soxr_(s), input_hz_(input_hz), output_hz_(output_hz) {}
    void filter(std::span<const float> input, std::vector<float>& out);
    uint64_t output_due() const { return input_total_ * output_hz_ / input_hz_; }

    std::unique_ptr<soxr, Free> soxr_;
    uint64_t input_hz_, output_hz_;
    uint64_t input_total_ = 0, output_total_ = 0;
    uint64_t zero_run_ = 0;  // input samples since the last one that was not 0
    bool bypassed_ = false;
};

}  // namespace voxar::host::sdl

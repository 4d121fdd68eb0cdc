#pragma once
// The device path's sample-rate conversion: the host resampler's filter (libsoxr "high quality",
// linear phase, one thread, float, see host/resampler.h) run on smaller transform blocks. libsoxr
// releases output a block at a time; with its default blocks a sample can wait 17 ms inside the
// filter, with 1024-point blocks at most 8 ms, which the key-to-sound latency needs. Files keep
// host/resampler.h, whose output is fixed byte for byte.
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
    // Appends to `out` what the input so far yields.
    void push(std::span<const float> input, std::vector<float>& out);

  private:
    struct Free {
        void operator()(soxr* s) const;
    };
    StreamResampler(soxr* s, double ratio) : soxr_(s), ratio_(ratio) {}
    std::unique_ptr<soxr, Free> soxr_;
    double ratio_;
};

}  // namespace voxar::host::sdl

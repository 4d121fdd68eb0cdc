#pragma once
// Streaming mono sample-rate conversion in one fixed configuration (libsoxr, 20-bit "high
// quality" linear phase, single thread, float in and out, no dither), so the same input always
// gives the same output. Used to bring the OPL2's 49716 Hz to the 48000 Hz of files and devices.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct soxr;

namespace voxar::host {

inline constexpr double kOplSampleRateHz = 49716.0;  // 3.579545 MHz / 72
inline constexpr double kOutputSampleRateHz = 48000.0;

class Resampler {
  public:
    // Nothing, with the reason in `error`, when libsoxr refuses the rates.
    static std::optional<Resampler> Create(double input_hz, double output_hz, std::string& error);

    // Appends to `out` what the input so far yields; the filter holds back a short tail.
    void push(std::span<const float> input, std::vector<float>& out);
    // Appends the held-back tail: after it the output covers exactly the input's duration.
    void finish(std::vector<float>& out);

  private:
    struct Free {
        void operator()(soxr* s) const;
    };
    Resampler(soxr* s, double ratio) : soxr_(s), ratio_(ratio) {}
    void process(const float* input, size_t count, std::vector<float>& out);

    std::unique_ptr<soxr, Free> soxr_;
    double ratio_;
};

}  // namespace voxar::host

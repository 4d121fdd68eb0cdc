#pragma once
// A 16-bit PCM mono WAV file written as the samples come (libsndfile).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct sf_private_tag;

namespace voxar::host {

class WavWriter {
  public:
    // Nothing, with the reason in `error`, when the file cannot be created.
    static std::optional<WavWriter> Create(const std::string& path, int sample_rate_hz,
                                           std::string& error);

    // Samples in -1..1; louder ones are clipped, each is rounded to the nearest 16-bit step.
    bool write(std::span<const float> samples);
    // Completes the header; false when the file could not be written in full.
    bool close();

    static int16_t ToPcm16(float sample);

  private:
    struct Close {
        void operator()(sf_private_tag* file) const;
    };
    explicit WavWriter(sf_private_tag* file) : file_(file) {}

    std::unique_ptr<sf_private_tag, Close> file_;
    bool failed_ = false;
};

}  // namespace voxar::host

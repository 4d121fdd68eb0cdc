#pragma once
// The sound of a render as a file: the machine's mixed 49716 Hz output from power-on, through the
// fixed resampler to the file's rate, 16-bit, cut at the render's end tick. Taken at the same
// retraces as the headless WAV capture, so at 48000 Hz its samples are the capture's, value for
// value.
//
// The mix, the resampler and the file run on a thread of their own, fed the chip's samples in the
// order they were made: the emulated machine does not wait for them, and the result is the same.
#include <memory>
#include <optional>
#include <string>

#include "pc/sound.h"
#include "pc/timing.h"

namespace voxar::host {

class RenderAudio {
  public:
    static std::optional<RenderAudio> Create(const std::string& path, int sample_rate_hz,
                                             std::string& error);
    RenderAudio(RenderAudio&&) noexcept;
    RenderAudio& operator=(RenderAudio&&) noexcept;
    // Without finish() the file is given up and the old one stays.
    ~RenderAudio();

    // Renders the devices up to `now` and passes on what they made before tick `end`. False once
    // a write failed (see error()).
    bool take(pc::Sound& sound, pc::Tick now, pc::Tick end);
    // The rest up to `end`, the resampler's tail; the file is put in place unless a write failed.
    bool finish(pc::Sound& sound, pc::Tick end, std::string& error);

    // The first failure; empty while all went well.
    const std::string& error() const { return error_; }

  private:
    struct Pipeline;
    explicit RenderAudio(std::unique_ptr<Pipeline> pipeline);

    std::unique_ptr<Pipeline> pipeline_;
    std::string error_;
};

}  // namespace voxar::host

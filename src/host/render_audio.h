#pragma once
// The sound of a render as a file: the machine's mixed 49716 Hz output from power-on, through the
// fixed resampler to the file's rate, 16-bit, cut at the render's end tick. Taken at the same
// retraces as the headless WAV capture, so at 48000 Hz its samples are the capture's, value for
// value.
#include <optional>
#include <string>
#include <vector>

#include "host/resampler.h"
#include "host/sound_file_writer.h"
#include "pc/sound.h"
#include "pc/timing.h"

namespace voxar::host {

class RenderAudio {
  public:
    static std::optional<RenderAudio> Create(const std::string& path, int sample_rate_hz,
                                             std::string& error);

    // Renders the devices up to `now` and passes on what they made before tick `end`. False once
    // a write failed (see error()).
    bool take(pc::Sound& sound, pc::Tick now, pc::Tick end);
    // The rest up to `end`, the resampler's tail; the file is put in place unless a write failed.
    bool finish(pc::Sound& sound, pc::Tick end, std::string& error);

    const std::string& error() const { return file_.error(); }

  private:
    RenderAudio(Resampler resampler, SoundFileWriter file)
        : resampler_(std::move(resampler)), file_(std::move(file)) {}
    // Converts and queues; the queue goes to the file when a block is full or at the `last`.
    bool write(const std::vector<float>& samples, bool last);

    Resampler resampler_;
    SoundFileWriter file_;
    std::vector<float> resampled_;
    std::vector<int16_t> pcm_;  // converted, not yet in the file
};

}  // namespace voxar::host

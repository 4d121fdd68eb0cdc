#pragma once
// Everything the emulated PC sounds, from power-on to the end of the run, as a 48000 Hz 16-bit
// mono WAV file: the mixed 49716 Hz output of the sound devices through the fixed resampler.
#include <optional>
#include <string>
#include <vector>

#include "host/resampler.h"
#include "host/wav_writer.h"
#include "pc/sound.h"
#include "pc/timing.h"

namespace voxar::host {

class AudioCapture {
  public:
    static std::optional<AudioCapture> Create(const std::string& path, std::string& error);

    // Renders the devices up to `now` and passes on what they made.
    void take(pc::Sound& sound, pc::Tick now);
    // The last samples up to `now`, the resampler's tail and the header. False when the file
    // could not be written in full.
    bool finish(pc::Sound& sound, pc::Tick now);

  private:
    AudioCapture(Resampler resampler, WavWriter wav)
        : resampler_(std::move(resampler)), wav_(std::move(wav)) {}

    Resampler resampler_;
    WavWriter wav_;
    std::vector<float> resampled_;
};

}  // namespace voxar::host

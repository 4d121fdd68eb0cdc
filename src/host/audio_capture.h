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
    // `data_limit_bytes` lowers the WAV file's size limit (tests).
    static std::optional<AudioCapture> Create(const std::string& path, std::string& error,
                                              uint64_t data_limit_bytes = kWavDataLimitBytes);

    // Renders the devices up to `now` and passes on what they made. After kFull or kFailed
    // nothing more is written.
    WavWrite take(pc::Sound& sound, pc::Tick now);
    // The last samples up to `now`, the resampler's tail and the header; the file is put in
    // place unless writing it failed (a full file is kept: it holds what fitted). False, with
    // the reason in `error`, after a failure.
    bool finish(pc::Sound& sound, pc::Tick now, std::string& error);

    bool full() const { return state_ == WavWrite::kFull; }
    uint64_t sample_limit() const { return wav_.sample_limit(); }

  private:
    AudioCapture(Resampler resampler, WavWriter wav)
        : resampler_(std::move(resampler)), wav_(std::move(wav)) {}
    void write(const std::vector<float>& samples);

    Resampler resampler_;
    WavWriter wav_;
    std::vector<float> resampled_;
    WavWrite state_ = WavWrite::kOk;
};

}  // namespace voxar::host

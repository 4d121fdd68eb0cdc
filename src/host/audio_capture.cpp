/*
 * Moves samples from the emulated sound devices through the mix and the resampler into a WAV file.
 * Calls to take() feed it piece by piece, and finish() takes the rest before it flushes the
 * resampler and closes the file, so it comes last.
 */
#include "host/audio_capture.h"

#include "host/output_mix.h"

namespace voxar::host {

std::optional<AudioCapture> AudioCapture::Create(const std::string& path, std::string& error,
                                                 uint64_t data_limit_bytes) {
    auto resampler = Resampler::Create(kOplSampleRateHz, kOutputSampleRateHz, error);
    if (!resampler) return std::nullopt;
    auto wav =
        WavWriter::Create(path, static_cast<int>(kOutputSampleRateHz), error, data_limit_bytes);
    if (!wav) return std::nullopt;
    return AudioCapture(std::move(*resampler), std::move(*wav));
}

void AudioCapture::write(const std::vector<float>& samples) {
    // The first result other than kOk sticks, and later samples are dropped.
    if (state_ == WavWrite::kOk) state_ = wav_.write(samples);
}

WavWrite AudioCapture::take(pc::Sound& sound, pc::Tick now) {
    sound.render_to(now);
    std::vector<float> samples = MixForOutput(sound.take_samples());
    if (state_ != WavWrite::kOk) return state_;
    resampled_.clear();
    resampler_.push(samples, resampled_);
    write(resampled_);
    return state_;
}

bool AudioCapture::finish(pc::Sound& sound, pc::Tick now, std::string& error) {
    take(sound, now);
    resampled_.clear();
    resampler_.finish(resampled_);
    write(resampled_);
    return wav_.close(error);
}

}  // namespace voxar::host

#include "host/audio_capture.h"

namespace voxar::host {

std::optional<AudioCapture> AudioCapture::Create(const std::string& path, std::string& error) {
    auto resampler = Resampler::Create(kOplSampleRateHz, kOutputSampleRateHz, error);
    if (!resampler) return std::nullopt;
    auto wav = WavWriter::Create(path, static_cast<int>(kOutputSampleRateHz), error);
    if (!wav) return std::nullopt;
    return AudioCapture(std::move(*resampler), std::move(*wav));
}

void AudioCapture::take(pc::Sound& sound, pc::Tick now) {
    sound.render_to(now);
    std::vector<float> samples = sound.take_samples();
    resampled_.clear();
    resampler_.push(samples, resampled_);
    wav_.write(resampled_);
}

bool AudioCapture::finish(pc::Sound& sound, pc::Tick now) {
    take(sound, now);
    resampled_.clear();
    resampler_.finish(resampled_);
    wav_.write(resampled_);
    return wav_.close();
}

}  // namespace voxar::host

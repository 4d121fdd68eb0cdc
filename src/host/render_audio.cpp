#include "host/render_audio.h"

#include <algorithm>

#include "host/output_mix.h"
#include "host/wav_writer.h"

namespace voxar::host {

std::optional<RenderAudio> RenderAudio::Create(const std::string& path, int sample_rate_hz,
                                               std::string& error) {
    auto resampler = Resampler::Create(kOplSampleRateHz, sample_rate_hz, error);
    if (!resampler) return std::nullopt;
    auto file = SoundFileWriter::Create(path, sample_rate_hz, error);
    if (!file) return std::nullopt;
    return RenderAudio(std::move(*resampler), std::move(*file));
}

bool RenderAudio::write(const std::vector<float>& samples) {
    pcm_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), pcm_.begin(), WavWriter::ToPcm16);
    return file_.write(pcm_);
}

bool RenderAudio::take(pc::Sound& sound, pc::Tick now, pc::Tick end) {
    sound.render_to(now);
    pc::ChipSamples samples = sound.take_samples();
    // The chip samples that end at or before `end`, as a run stopped there would have.
    const uint64_t first = sound.samples_rendered() - samples.size();
    const uint64_t last = end / pc::kTicksPerOplSample;
    const auto keep =
        static_cast<size_t>(std::min<uint64_t>(samples.size(), last > first ? last - first : 0));
    samples.fm.resize(keep);
    samples.speaker.resize(keep);
    if (!file_.error().empty()) return false;
    resampled_.clear();
    resampler_.push(MixForOutput(samples), resampled_);
    return write(resampled_);
}

bool RenderAudio::finish(pc::Sound& sound, pc::Tick end, std::string& error) {
    take(sound, end, end);
    resampled_.clear();
    resampler_.finish(resampled_);
    write(resampled_);
    return file_.close(error);
}

}  // namespace voxar::host

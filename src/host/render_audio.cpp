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

namespace {
// The file gets its samples in blocks of this many: a system call a retrace would cost more than
// the rest of the render's own work.
constexpr size_t kBlockSamples = 64 * 1024;
}  // namespace

bool RenderAudio::write(const std::vector<float>& samples, bool last) {
    const size_t at = pcm_.size();
    pcm_.resize(at + samples.size());
    std::transform(samples.begin(), samples.end(), pcm_.begin() + static_cast<ptrdiff_t>(at),
                   WavWriter::ToPcm16);
    if (pcm_.size() < kBlockSamples && !last) return true;
    const bool ok = file_.write(pcm_);
    pcm_.clear();
    return ok;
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
    return write(resampled_, false);
}

bool RenderAudio::finish(pc::Sound& sound, pc::Tick end, std::string& error) {
    take(sound, end, end);
    resampled_.clear();
    resampler_.finish(resampled_);
    write(resampled_, true);
    return file_.close(error);
}

}  // namespace voxar::host

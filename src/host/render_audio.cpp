#include "host/render_audio.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/output_mix.h"
#include "host/resampler.h"
#include "host/sound_file_writer.h"
#include "host/wav_writer.h"

namespace voxar::host {

namespace {
// The file gets its samples in blocks of this many: a system call a retrace would cost more than
// the rest of the render's own work.
constexpr size_t kBlockSamples = 64 * 1024;
// The chip's samples go to the thread in batches of about this many (a third of a second): a
// wake-up a retrace would cost the machine more than the work it hands over.
constexpr size_t kBatchSamples = 16 * 1024;
// Batches that may wait for the thread before the machine waits for it.
constexpr size_t kMostQueuedBatches = 16;
}  // namespace

struct RenderAudio::Pipeline {
    Resampler resampler;
    SoundFileWriter file;
    std::vector<float> resampled;
    std::vector<int16_t> pcm;  // converted, not yet in the file

    std::mutex mutex;
    std::condition_variable work, room;
    // Each take's samples stay a piece of their own: the resampler sees them as the capture's does.
    using Batch = std::vector<pc::ChipSamples>;
    Batch batch;  // the machine's side: filled until it is worth a hand-over
    size_t batch_samples = 0;
    std::deque<Batch> queue;
    bool closing = false;
    std::atomic<bool> failed{false};
    std::thread worker;

    Pipeline(Resampler r, SoundFileWriter f) : resampler(std::move(r)), file(std::move(f)) {}
    ~Pipeline() { stop(); }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Converts and queues; the queue goes to the file when a block is full or at the `last`.
    bool write(bool last) {
        const size_t at = pcm.size();
        pcm.resize(at + resampled.size());
        std::transform(resampled.begin(), resampled.end(), pcm.begin() + static_cast<ptrdiff_t>(at),
                       WavWriter::ToPcm16);
        if (pcm.size() < kBlockSamples && !last) return true;
        const bool ok = file.write(pcm);
        pcm.clear();
        return ok;
    }
    void convert(const pc::ChipSamples& samples) {
        resampled.clear();
        resampler.push(MixForOutput(samples), resampled);
        if (!write(false)) failed = true;
    }
    void run() {
        for (;;) {
            Batch taken;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [this] { return closing || !queue.empty(); });
                if (queue.empty()) return;
                taken = std::move(queue.front());
                queue.pop_front();
            }
            room.notify_one();
            for (const pc::ChipSamples& samples : taken)
                if (!failed) convert(samples);
        }
    }
    void push(pc::ChipSamples samples) {
        batch_samples += samples.size();
        batch.push_back(std::move(samples));
        if (batch_samples >= kBatchSamples) hand_over();
    }
    void hand_over() {
        {
            std::unique_lock lock(mutex);
            room.wait(lock, [this] { return queue.size() < kMostQueuedBatches; });
            queue.push_back(std::move(batch));
        }
        work.notify_one();
        batch.clear();
        batch_samples = 0;
    }
    // Lets the thread finish what is queued and waits for it.
    void stop() {
        if (!worker.joinable()) return;
        hand_over();
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        work.notify_one();
        worker.join();
    }
};

RenderAudio::RenderAudio(std::unique_ptr<Pipeline> pipeline) : pipeline_(std::move(pipeline)) {}
RenderAudio::RenderAudio(RenderAudio&&) noexcept = default;
RenderAudio& RenderAudio::operator=(RenderAudio&&) noexcept = default;
RenderAudio::~RenderAudio() = default;

std::optional<RenderAudio> RenderAudio::Create(const std::string& path, int sample_rate_hz,
                                               std::string& error) {
    auto resampler = Resampler::Create(kOplSampleRateHz, sample_rate_hz, error);
    if (!resampler) return std::nullopt;
    auto file = SoundFileWriter::Create(path, sample_rate_hz, error);
    if (!file) return std::nullopt;
    auto pipeline = std::make_unique<Pipeline>(std::move(*resampler), std::move(*file));
    Pipeline& started = *pipeline;
    started.worker = std::thread([&started] { started.run(); });
    return RenderAudio(std::move(pipeline));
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
    if (pipeline_->failed) {
        // The thread no longer touches the file once it has failed.
        if (error_.empty()) error_ = pipeline_->file.error();
        return false;
    }
    pipeline_->push(std::move(samples));
    return true;
}

bool RenderAudio::finish(pc::Sound& sound, pc::Tick end, std::string& error) {
    take(sound, end, end);
    Pipeline& p = *pipeline_;
    p.stop();
    if (!p.failed) {
        p.resampled.clear();
        p.resampler.finish(p.resampled);
        p.write(true);
    }
    return p.file.close(error);
}

}  // namespace voxar::host

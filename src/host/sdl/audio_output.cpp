#include "host/sdl/audio_output.h"

#include <algorithm>
#include <cstring>

namespace voxar::host::sdl {

namespace {

// 5.3 ms at 48000 Hz: small enough to keep the key-to-sound latency low, large enough for the
// device thread's wake-ups.
constexpr int kDeviceBufferSamples = 256;
// Half a second of room: pacing keeps the ring at a few milliseconds; the rest absorbs a stall.
constexpr size_t kRingSamples = 32768;

int64_t Nanoseconds(AudioOutput::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto output = std::make_unique<AudioOutput>();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputSampleRateHz);
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kDeviceBufferSamples;
    want.callback = &AudioOutput::Callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    output->device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (output->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->rate_hz_ = have.freq;
    output->buffer_samples_ = have.samples;
    output->resampler_ = StreamResampler::Create(kOplSampleRateHz, have.freq, error);
    if (!output->resampler_) return nullptr;
    output->ring_ = std::make_unique<SpscRing>(kRingSamples);
    output->resampled_.reserve(4096);
    output->last_callback_ns_.store(Nanoseconds(Clock::now()));
    output->resume_samples_ = static_cast<size_t>(have.samples);
    return output;  // held until the first samples arrive
}

AudioOutput::~AudioOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::push(std::span<const float> opl_rate_samples) {
    resampled_.clear();
    resampler_->push(opl_rate_samples, resampled_);
    size_t taken = ring_->write(resampled_.data(), resampled_.size());
    dropped_ += resampled_.size() - taken;
    written_ += taken;
    if (!playing_ && ring_->size() >= resume_samples_) {
        // The device has no buffer in play yet: as if its last one had just been heard out.
        int64_t buffer_ns = int64_t{buffer_samples_} * 1'000'000'000 / rate_hz_;
        last_callback_ns_.store(Nanoseconds(Clock::now()) - buffer_ns, std::memory_order_release);
        SDL_PauseAudioDevice(device_, 0);
        playing_ = true;
    }
}

void AudioOutput::hold() {
    if (!playing_) return;
    SDL_PauseAudioDevice(device_, 1);  // returns once a running callback has finished
    playing_ = false;
}

void AudioOutput::set_resume_level(std::chrono::microseconds ahead) {
    resume_samples_ = static_cast<size_t>(ahead.count() * rate_hz_ / 1'000'000);
    resume_samples_ =
        std::clamp(resume_samples_, static_cast<size_t>(buffer_samples_), ring_->capacity() / 2);
}

std::chrono::microseconds AudioOutput::latency(Clock::time_point now) const {
    uint64_t played = played_.load(std::memory_order_acquire);
    if (!playing_) {  // held: no buffer is in play, the ring is all there is
        return std::chrono::microseconds(static_cast<int64_t>(written_ - played) * 1'000'000 /
                                         rate_hz_);
    }
    int64_t since_callback_ns =
        Nanoseconds(now) - last_callback_ns_.load(std::memory_order_acquire);
    // The device plays the buffer it took at the last callback; part of it is heard already.
    int64_t heard =
        std::clamp<int64_t>(since_callback_ns * rate_hz_ / 1'000'000'000, 0, buffer_samples_);
    int64_t ahead =
        static_cast<int64_t>(written_) - static_cast<int64_t>(played) + buffer_samples_ - heard;
    ahead = std::max<int64_t>(ahead, 0);
    return std::chrono::microseconds(ahead * 1'000'000 / rate_hz_);
}

AudioOutput::Clock::duration AudioOutput::since_last_callback(Clock::time_point now) const {
    return std::chrono::nanoseconds(Nanoseconds(now) -
                                    last_callback_ns_.load(std::memory_order_acquire));
}

void AudioOutput::mark_sample(uint64_t index) {
    marked_played_ns_.store(-1, std::memory_order_relaxed);
    marked_index_.store(index, std::memory_order_release);
}

std::optional<AudioOutput::Clock::time_point> AudioOutput::marked_sample_played() const {
    int64_t ns = marked_played_ns_.load(std::memory_order_acquire);
    if (ns < 0) return std::nullopt;
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

AudioStats AudioOutput::stats() const {
    return {underruns_.load(), played_.load(), dropped_, rate_hz_, buffer_samples_};
}

void AudioOutput::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<AudioOutput*>(self)->fill(reinterpret_cast<float*>(stream),
                                          static_cast<size_t>(bytes) / sizeof(float));
}

void AudioOutput::fill(float* out, size_t count) {
    int64_t now_ns = Nanoseconds(Clock::now());
    uint64_t first = played_.load(std::memory_order_relaxed);
    size_t got = ring_->read(out, count);
    if (got < count) {
        std::memset(out + got, 0, (count - got) * sizeof(float));
        // The very first callbacks, before the emulation has written anything, are no fault.
        if (first + got > 0) underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t marked = marked_index_.load(std::memory_order_acquire);
    if (marked >= first && marked < first + got) {
        // The device plays this buffer from now on: the marked sample is heard this much later.
        int64_t offset_ns = static_cast<int64_t>(marked - first) * 1'000'000'000 / rate_hz_;
        marked_played_ns_.store(now_ns + offset_ns, std::memory_order_release);
    }
    played_.store(first + got, std::memory_order_release);
    last_callback_ns_.store(now_ns, std::memory_order_release);
}

}  // namespace voxar::host::sdl

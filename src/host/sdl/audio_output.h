#pragma once
// The audio device: the emulated PC's mixed 49716 Hz output, resampled to the device's rate,
// travels through a lock-free ring to SDL's audio callback, which never locks or allocates.
// The device's consumption is the clock the emulation is paced to while it plays: latency()
// tells how far the newest written sample is ahead of what the listener hears.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/resampler.h"
#include "host/sdl/spsc_ring.h"
#include "host/sdl/stream_resampler.h"

namespace voxar::host::sdl {

// What the benches read: the callback counts its own troubles.
struct AudioStats {
    uint64_t underruns = 0;        // callbacks that found fewer samples than the device wanted
    uint64_t samples_played = 0;   // device-rate samples the callback took from the ring
    uint64_t samples_dropped = 0;  // samples that did not fit in the ring (never with pacing)
    int device_rate_hz = 0;
    int device_buffer_samples = 0;
};

class AudioOutput {
  public:
    using Clock = std::chrono::steady_clock;

    // Nothing, with SDL's reason in `error`, when no device opens.
    static std::unique_ptr<AudioOutput> Open(std::string& error);
    AudioOutput() = default;  // closed: Open() makes a working one
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Emulation thread: 49716 Hz samples to play after everything written before. A held
    // device starts (again) once the ring holds the resume level.
    void push(std::span<const float> opl_rate_samples);
    // Emulation thread: the emulation is about to stop for a while (a window opening, a host
    // dialog, the end): the device pauses instead of running dry, which would cut the sound
    // mid-buffer and count as an underrun. It is held from the start until the first push.
    void hold();
    bool playing() const { return playing_; }
    // How far ahead the ring must be before a held device starts.
    void set_resume_level(std::chrono::microseconds ahead);
    // Emulation thread: how long until the newest written sample is heard, estimated between
    // callbacks from the device's rate.
    std::chrono::microseconds latency(Clock::time_point now) const;
    // How long ago the device last asked for samples.
    Clock::duration since_last_callback(Clock::time_point now) const;

    // Marks a device-rate sample (counted from the first one pushed); the callback notes when it
    // takes it. For measuring the write-to-sound latency.
    void mark_sample(uint64_t index);
    // The instant the marked sample was taken by the device, once it was.
    std::optional<Clock::time_point> marked_sample_played() const;
    uint64_t samples_written() const { return written_; }

    AudioStats stats() const;

  private:
    static void Callback(void* self, Uint8* stream, int bytes);
    void fill(float* out, size_t count);

    SDL_AudioDeviceID device_ = 0;
    int rate_hz_ = 0;
    int buffer_samples_ = 0;
    std::optional<StreamResampler> resampler_;
    std::unique_ptr<SpscRing> ring_;
    std::vector<float> resampled_;
    uint64_t written_ = 0;  // emulation thread only
    uint64_t dropped_ = 0;
    bool playing_ = false;
    size_t resume_samples_ = 0;

    // Written by the callback, read by the emulation thread.
    std::atomic<uint64_t> played_{0};
    std::atomic<uint64_t> underruns_{0};
    std::atomic<int64_t> last_callback_ns_{0};
    std::atomic<uint64_t> marked_index_{UINT64_MAX};
    std::atomic<int64_t> marked_played_ns_{-1};
};

}  // namespace voxar::host::sdl

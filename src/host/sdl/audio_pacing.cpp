#include "host/sdl/audio_pacing.h"

#include <algorithm>
#include <thread>

namespace voxar::host::sdl {

namespace {
// The audio device counts as stopped when its callback has not run for this long.
constexpr std::chrono::milliseconds kAudioSilentLimit{250};
// No single sleep longer than a few frames: events keep flowing even if the estimate is off.
constexpr std::chrono::milliseconds kLongestSleep{50};
}  // namespace

std::chrono::microseconds DeviceBufferTime(const AudioOutput& audio) {
    const AudioStats s = audio.stats();
    return std::chrono::microseconds{static_cast<int64_t>(s.device_buffer_samples) * 1'000'000 /
                                     s.device_rate_hz};
}

void AudioPacing::pace(AudioOutput* audio, pc::Tick virtual_now) {
    const Pacer::Clock::time_point now = Pacer::Clock::now();
    if (audio && !audio->playing()) return;
    if (audio && audio->since_last_callback(now) < kAudioSilentLimit) {
        const auto ahead = audio->latency(now);
        wall_pacer_ = Pacer{};
        if (ahead > target_)
            std::this_thread::sleep_for(
                std::min<std::chrono::microseconds>(ahead - target_, kLongestSleep));
        return;
    }
    const Pacer::Clock::time_point wake = wall_pacer_.wake_time(virtual_now, now);
    if (wake > now) std::this_thread::sleep_until(std::min(wake, now + kLongestSleep));
}

}  // namespace voxar::host::sdl

#include "host/sdl/player_frontend.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "host/output_mix.h"

namespace voxar::host::sdl {

namespace {

// One VGA frame: keys wait up to this long for the next retrace.
constexpr std::chrono::microseconds kFramePeriod{14268};
// The least the ring keeps beyond the device's buffer, for the work at a wake-up.
constexpr std::chrono::microseconds kUnderrunMargin{2000};
// The audio device counts as stopped when its callback has not run for this long.
constexpr std::chrono::milliseconds kAudioSilentLimit{250};
// No single sleep longer than a few frames: keys keep flowing even if the estimate is off.
constexpr std::chrono::milliseconds kLongestSleep{50};

}  // namespace

PlayerFrontend::PlayerFrontend(pc::Pc& pc, KeySource keys, int audio_latency_ms,
                               const std::string& program_name)
    : pc_(pc), keys_(std::move(keys)) {
    std::string error;
    audio_ = AudioOutput::Open(error);
    if (!audio_) std::fprintf(stderr, "%s: no sound: %s\n", program_name.c_str(), error.c_str());
    pc_.sound().set_keep_samples(audio_ != nullptr);
    if (!audio_) return;
    AudioStats s = audio_->stats();
    std::chrono::microseconds device_buffer{static_cast<int64_t>(s.device_buffer_samples) *
                                            1'000'000 / s.device_rate_hz};
    audio_target_ = std::max(
        std::chrono::microseconds(std::chrono::milliseconds(audio_latency_ms)) - kFramePeriod,
        device_buffer + kUnderrunMargin);
    audio_->set_resume_level(audio_target_);
}

PlayerFrontend::~PlayerFrontend() = default;

void PlayerFrontend::on_retrace(uint64_t) {
    for (const pc::KeyPress& key : keys_())
        pc_.keyboard().queue_key(key);
    push_audio();
    pace();
}

void PlayerFrontend::on_text(pc::TextStream stream, std::string_view text) {
    std::FILE* to = stream == pc::TextStream::kStandardError ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

int PlayerFrontend::finish(int status) {
    if (audio_) audio_->hold();  // nothing more comes: the end is no underrun
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

void PlayerFrontend::push_audio() {
    if (!audio_) return;
    pc_.sound().render_to(pc_.now());
    std::vector<float> samples = MixForOutput(pc_.sound().take_samples());
    audio_->push(samples);
}

void PlayerFrontend::pace() {
    Pacer::Clock::time_point now = Pacer::Clock::now();
    // A held device starts at the push that brings the ring to its level: run on until then.
    if (audio_ && !audio_->playing()) return;
    if (audio_ && audio_->since_last_callback(now) < kAudioSilentLimit) {
        auto ahead = audio_->latency(now);
        wall_pacer_ = Pacer{};
        if (ahead > audio_target_)
            std::this_thread::sleep_for(
                std::min<std::chrono::microseconds>(ahead - audio_target_, kLongestSleep));
        return;
    }
    Pacer::Clock::time_point wake = wall_pacer_.wake_time(pc_.now(), now);
    if (wake > now) std::this_thread::sleep_until(std::min(wake, now + kLongestSleep));
}

}  // namespace voxar::host::sdl

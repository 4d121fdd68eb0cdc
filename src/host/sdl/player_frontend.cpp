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

}  // namespace

PlayerFrontend::PlayerFrontend(pc::Pc& pc, KeySource keys, int audio_latency_ms,
                               const std::string& program_name)
    : pc_(pc), keys_(std::move(keys)) {
    std::string error;
    audio_ = AudioOutput::Open(error);
    if (!audio_) std::fprintf(stderr, "%s: no sound: %s\n", program_name.c_str(), error.c_str());
    pc_.sound().set_keep_samples(audio_ != nullptr);
    if (!audio_) return;
    pacing_.set_target(std::max(
        std::chrono::microseconds(std::chrono::milliseconds(audio_latency_ms)) - kFramePeriod,
        DeviceBufferTime(*audio_) + kUnderrunMargin));
    audio_->set_resume_level(pacing_.target());
}

PlayerFrontend::~PlayerFrontend() = default;

void PlayerFrontend::on_retrace(uint64_t) {
    for (const pc::KeyPress& key : keys_())
        pc_.keyboard().queue_key(key);
    push_audio();
    pacing_.pace(audio_.get(), pc_.now());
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

}  // namespace voxar::host::sdl

#pragma once
// The standalone player's real-time frontend: no picture, the sound on the audio device, and
// the keys from a source of the caller's (the terminal, or a small window). At every retrace it
// moves the source's keys into the machine, feeds the audio device and sleeps until real time
// catches up with virtual time (the device's clock while it plays, the wall clock otherwise).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host_frontend.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/audio_pacing.h"
#include "pc/bios_keyboard.h"
#include "pc/pc.h"

namespace voxar::host::sdl {

// The keys pressed since the last call.
using KeySource = std::function<std::vector<pc::KeyPress>()>;

class PlayerFrontend final : public HostFrontend {
  public:
    // Without an audio device (none opens) it runs silent, paced to the wall clock, and says so
    // on standard error.
    PlayerFrontend(pc::Pc& pc, KeySource keys, int audio_latency_ms,
                   const std::string& program_name);
    ~PlayerFrontend() override;
    PlayerFrontend(const PlayerFrontend&) = delete;
    PlayerFrontend& operator=(const PlayerFrontend&) = delete;

    void on_retrace(uint64_t index) override;
    void on_text(pc::TextStream stream, std::string_view text) override;
    int finish(int status) override;

  private:
    void push_audio();

    pc::Pc& pc_;
    KeySource keys_;
    std::unique_ptr<AudioOutput> audio_;
    AudioPacing pacing_;
};

}  // namespace voxar::host::sdl

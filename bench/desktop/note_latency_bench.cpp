// note_latency_bench [PRESSES] [LATENCY_MS] [WHEN]: voxar itself in the desktop window, driven by
// keys that this bench hands to the frontend as host events: the pointer keys to the AdLib button,
// Home to click it, E for the pattern editor, then PRESSES note keys (default 200), each once the
// program waits for a key again. For every note it prints nothing but keeps the time from the key
// event to the moment the audio callback hands the device the sample at which the preview keys
// the note on (the B0h write with bit 5). WHEN places the note keys: "random" (the default) at a
// random instant of the frame after a retrace, from another thread, as a hand on the keyboard
// would; "retrace" at the retrace itself, just before the frontend's own handling of it. Prints
// the distribution; asserts nothing.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/run_program.h"
#include "host/sdl/sdl_frontend.h"
#include "pc/pc.h"
#include "pc/timing.h"
#include "pc/unwind.h"
#include "shell/voxar_machine.h"
#include "shell/voxar_program.h"

namespace {

using namespace voxar;
using Clock = std::chrono::steady_clock;

struct Press {
    SDL_Keycode key = 0;  // a key without text (Home, Escape), or 0 for a typed character
    char text = 0;
    bool measured = false;
};

std::vector<Press> Script(int presses) {
    std::vector<Press> script;
    // The pointer starts at (160, 100): 10 x 5 pixels left and 17 x 5 up reach (110, 15).
    for (int i = 0; i < 10; ++i)
        script.push_back({0, '4', false});
    for (int i = 0; i < 17; ++i)
        script.push_back({0, '8', false});
    script.push_back({SDLK_HOME, 0, false});
    script.push_back({0, 'E', false});
    static constexpr char kNotes[] = "qsdfghj";
    for (int i = 0; i < presses; ++i)
        script.push_back({0, kNotes[i % 7], true});
    script.push_back({SDLK_ESCAPE, 0, false});
    return script;
}

void PushKey(SDL_Keycode key, Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

void PushText(char c) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = c;
    SDL_PushEvent(&e);
}

// Hands the script's keys to the desktop frontend, each once the program polls the keyboard with
// nothing waiting, a few frames after the last; otherwise the desktop frontend does everything.
class KeyScript final : public host::HostFrontend {
  public:
    KeyScript(pc::Pc& pc, host::sdl::SdlFrontend& inner, std::vector<Press> script, bool at_random)
        : pc_(pc), inner_(inner), script_(std::move(script)), at_random_(at_random) {}

    void before_program() override { inner_.before_program(); }
    void on_video_mode(uint8_t mode) override {
        inner_.on_video_mode(mode);
        if (mode == 0x13) picture_ = true;
    }
    void on_text(pc::TextStream stream, std::string_view text) override {
        inner_.on_text(stream, text);
    }
    int finish(int status) override { return inner_.finish(status); }

    void on_retrace(uint64_t index) override {
        collect();
        if (release_) {
            PushKey(release_, SDL_KEYUP);
            release_ = 0;
        }
        if (ready(index)) {
            if (next_ == script_.size()) throw pc::MachineStopped{};
            const Press& p = script_[next_++];
            if (p.key != 0) {
                PushKey(p.key, SDL_KEYDOWN);
                release_ = p.key;
                pushed_at_ = Clock::now();
            } else if (p.measured && at_random_) {
                // Anywhere in the 14.3 ms until the next retrace; the frontend takes it at
                // whichever handling of input comes first after it.
                delay_seed_ = delay_seed_ * 1103515245u + 12345u;
                const auto delay = std::chrono::microseconds((delay_seed_ >> 8) % 14268);
                const char text = p.text;
                typist_ = std::jthread([this, delay, text] {
                    std::this_thread::sleep_for(delay);
                    pushed_at_ = Clock::now();
                    PushText(text);
                });
            } else {
                PushText(p.text);
                pushed_at_ = Clock::now();
            }
            waiting_for_note_ = p.measured;
            polls_at_push_ = pc_.keyboard().idle_polls();
            frame_of_push_ = index;
            gap_ = 6 + static_cast<uint64_t>((seed_ = seed_ * 1103515245u + 12345u) >> 16) % 8;
        }
        inner_.on_retrace(index);
    }

    // At every synthesizer write: the key-on of the note the last key typed.
    void on_opl_write(pc::Tick tick, uint8_t reg, uint8_t value) {
        if (!waiting_for_note_ || reg != 0xB0 || (value & 0x20) == 0) return;
        host::sdl::AudioOutput* audio = inner_.audio();
        if (audio == nullptr) return;
        audio->mark_sample(tick * static_cast<uint64_t>(audio->stats().device_rate_hz) /
                           pc::kPitInputHz);
        waiting_for_note_ = false;
        marked_ = true;
    }

    std::vector<double> milliseconds;

  private:
    void collect() {
        if (!marked_) return;
        std::optional<Clock::time_point> heard = inner_.audio()->marked_sample_played();
        if (!heard) return;
        if (typist_.joinable()) typist_.join();  // long done: the note it typed was heard
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(*heard - pushed_at_).count());
        marked_ = false;
    }
    bool ready(uint64_t index) const {
        if (!picture_ || waiting_for_note_ || marked_) return false;
        if (index < frame_of_push_ + gap_) return false;
        return pc_.keyboard().idle_polls() > polls_at_push_;
    }

    pc::Pc& pc_;
    host::sdl::SdlFrontend& inner_;
    std::vector<Press> script_;
    size_t next_ = 0;
    bool picture_ = false;
    bool waiting_for_note_ = false;
    bool marked_ = false;
    SDL_Keycode release_ = 0;
    Clock::time_point pushed_at_;
    uint64_t polls_at_push_ = 0;
    uint64_t frame_of_push_ = 0;
    uint64_t gap_ = 0;
    uint32_t seed_ = 1;  // the gaps vary, so the presses do not keep one phase to the audio
    bool at_random_;
    uint32_t delay_seed_ = 7;
    std::jthread typist_;  // the note key of a random instant
};

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::stoi(argv[1]) : 200;
    pc::Pc pc(shell::VoxarMachineConfig(pc::PcConfig{}));
    host::sdl::SdlSettings settings;
    if (argc > 2) settings.audio_latency_ms = std::stoi(argv[2]);
    const bool at_random = argc <= 3 || std::string(argv[3]) != "retrace";
    std::string error;
    auto frontend = host::sdl::SdlFrontend::Create(pc, settings, "voxar", error);
    if (!frontend) {
        std::fprintf(stderr, "note_latency_bench: no display: %s\n", error.c_str());
        return 1;
    }
    KeyScript keys(pc, *frontend, Script(presses), at_random);
    pc.sound().set_opl_write_observer([&keys](pc::Tick tick, uint8_t reg, uint8_t value) {
        keys.on_opl_write(tick, reg, value);
    });
    const int status = host::RunProgram(pc, keys, shell::RunVoxar);

    std::vector<double>& ms = keys.milliseconds;
    if (frontend->audio() == nullptr || ms.empty()) {
        std::printf("key to sound      no notes heard (audio device: %s)\n",
                    frontend->audio() ? "yes" : "none");
        return status;
    }
    std::sort(ms.begin(), ms.end());
    double mean = 0;
    for (double v : ms)
        mean += v;
    mean /= static_cast<double>(ms.size());
    std::printf(
        "key to sound      %zu notes: mean %.1f ms, median %.1f, 99%% %.1f, max %.1f "
        "(audio latency setting %d ms, keys %s)\n",
        ms.size(), mean, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(),
        settings.audio_latency_ms, at_random ? "at random instants" : "at the retrace");
    return status;
}

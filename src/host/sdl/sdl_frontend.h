#pragma once
// The desktop frontend: the program at the speed of a real PC with a window, sound and the
// host's keyboard and mouse. Text mode goes to the terminal; the window opens when the program
// sets mode 13h and closes when it returns to text. One thread: at every retrace the frontend
// takes the host's events into the machine, feeds the audio device, shows the frame if screen
// memory or the DAC changed, and sleeps until real time catches up with virtual time (the audio
// device's clock while it plays, the wall clock otherwise).
#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "host/host_frontend.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/audio_pacing.h"
#include "host/sdl/screen_window.h"
#include "host/sdl/typematic_repeat.h"
#include "pc/pc.h"

namespace voxar::host::sdl {

struct SdlSettings {
    WindowSettings window;
    int audio_latency_ms = 30;  // key press to first sample, at most
    bool audio = true;
};

// What the benches print.
struct FrontendFigures {
    uint64_t retraces = 0;
    uint64_t presents = 0;
    std::chrono::microseconds longest_retrace_gap{0};  // wall time between two retraces
    pc::Tick last_retrace_tick = 0;                    // virtual time of the latest retrace
};

class SdlFrontend final : public HostFrontend {
  public:
    using Clock = std::chrono::steady_clock;

    // Nothing, with SDL's reason in `error`, when SDL has no video (no display to open on).
    static std::unique_ptr<SdlFrontend> Create(pc::Pc& pc, const SdlSettings& settings,
                                               const std::string& title, std::string& error);
    SdlFrontend(pc::Pc& pc, const SdlSettings& settings, std::string title);
    ~SdlFrontend() override;
    SdlFrontend(const SdlFrontend&) = delete;
    SdlFrontend& operator=(const SdlFrontend&) = delete;

    void on_retrace(uint64_t index) override;
    void on_video_mode(uint8_t mode) override;
    void on_text(pc::TextStream stream, std::string_view text) override;
    int finish(int status) override;

    // Nothing when no audio device opened.
    AudioOutput* audio() { return audio_.get(); }
    const FrontendFigures& figures() const { return figures_; }

  private:
    void pump_events();
    void on_key_down(const SDL_KeyboardEvent& event);
    void on_key_up(const SDL_KeyboardEvent& event);
    void on_text_input(const char* utf8);
    void on_mouse_move(int x, int y);
    void on_close_request();
    void repeat_held_key();
    void push_audio();
    void present_if_changed();
    void hold_audio();

    pc::Pc& pc_;
    SdlSettings settings_;
    std::string title_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<ScreenWindow> window_;
    AudioPacing pacing_;
    TypematicRepeat repeat_;

    // Text input follows its key-down event: which key typed it, or that it is to be ignored.
    int text_key_ = -1;
    bool ignore_next_text_ = false;
    int last_driver_x_ = -1, last_driver_y_ = -1;

    std::array<uint8_t, 64000> shown_{};
    uint64_t shown_palette_ = 0;
    bool redraw_ = true;
    bool no_window_ = false;  // the picture mode found no window to open: the run ended
    Clock::time_point next_present_{};
    std::chrono::microseconds refresh_period_{16667};

    Clock::time_point last_retrace_{};
    FrontendFigures figures_;
};

}  // namespace voxar::host::sdl

#include "host/sdl/sdl_frontend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/key_codes.h"
#include "host/no_display.h"
#include "host/output_mix.h"
#include "host/sdl/picture_fit.h"
#include "host/sdl/quit_query.h"
#include "host/sdl/sdl_keys.h"
#include "pc/bios_keyboard.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "pc/unwind.h"

namespace voxar::host::sdl {

namespace {

// One VGA frame: 800 x 449 dots at 25.175 MHz.
constexpr std::chrono::microseconds kFramePeriod{14268};
// What the resampler holds back and the device's own jitter add on top of the target.
constexpr std::chrono::microseconds kLatencyMargin{5000};
// What the ring keeps beyond that for a wake-up that comes late: on a busy machine the sleep
// overruns by a few milliseconds now and then.
constexpr std::chrono::microseconds kLateWake{4000};
// The least the ring keeps beyond the device's buffer, for the emulation's work at a wake-up.
constexpr std::chrono::microseconds kUnderrunMargin{2000};

}  // namespace

std::unique_ptr<SdlFrontend> SdlFrontend::Create(pc::Pc& pc, const SdlSettings& settings,
                                                 const std::string& title, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // With no display SDL falls back on drivers whose windows nobody sees and that take no
    // input; they serve only when asked for by name (SDL_VIDEODRIVER).
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = "no display: SDL has only its " + driver + " video driver";
        return nullptr;
    }
    return std::make_unique<SdlFrontend>(pc, settings, title);
}

SdlFrontend::SdlFrontend(pc::Pc& pc, const SdlSettings& settings, std::string title)
    : pc_(pc), settings_(settings), title_(std::move(title)) {
    if (settings_.audio) {
        std::string error;
        audio_ = AudioOutput::Open(error);
        if (!audio_) std::fprintf(stderr, "%s: no sound: %s\n", title_.c_str(), error.c_str());
    }
    pc_.sound().set_keep_samples(audio_ != nullptr);
    if (audio_) {
        // A key waits up to a frame for the input taken after the next sleep; the frame rendered
        // then is heard `target` later. (Input taken before the sleep made every key wait the
        // sleep out as well, most of a frame; a part of that goes to a late wake-up instead.)
        std::chrono::microseconds budget = std::chrono::milliseconds(settings_.audio_latency_ms);
        pacing_.set_target(std::max(budget - kFramePeriod - kLatencyMargin + kLateWake,
                                    DeviceBufferTime(*audio_) + kUnderrunMargin));
        // A held device starts a frame above the target: the first frames after a stall (the
        // first presents of a new window are slow) must not find the ring at its low mark.
        audio_->set_resume_level(pacing_.target() + kFramePeriod);
    }
    // This thread makes the sound: where the system permits it (privileges, or a niceness limit
    // or RealtimeKit that allows it), it goes ahead of ordinary work, so a busy machine delays
    // its wake-ups less. Refused quietly otherwise.
    if (audio_) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    SDL_StartTextInput();
}

SdlFrontend::~SdlFrontend() {
    window_.reset();
    audio_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlFrontend::on_retrace(uint64_t) {
    Clock::time_point now = Clock::now();
    if (figures_.retraces > 0) {
        auto gap = std::chrono::duration_cast<std::chrono::microseconds>(now - last_retrace_);
        figures_.longest_retrace_gap = std::max(figures_.longest_retrace_gap, gap);
    }
    last_retrace_ = now;
    ++figures_.retraces;
    figures_.last_retrace_tick = pc_.now();

    push_audio();
    present_if_changed();
    pacing_.pace(audio_.get(), pc_.now());
    // Input last, once the sleep is over: the frame rendered next, the first to hear a key, is
    // heard `target` later. Taken before the sleep, a key would wait the sleep out as well.
    pump_events();
    repeat_held_key();
}

void SdlFrontend::on_video_mode(uint8_t mode) {
    if (mode != kPictureMode) {
        if (window_) hold_audio();
        window_.reset();
        repeat_.release_all();
        return;
    }
    if (window_) return;
    hold_audio();  // opening a window takes the emulation away for tens of milliseconds
    std::string error;
    window_ = ScreenWindow::Open(title_, settings_.window, error);
    if (!window_) {
        // Without the window there is no picture and no input either: the run cannot go on.
        std::fputs(NoDisplayMessage(title_, error).c_str(), stderr);
        no_window_ = true;
        throw pc::MachineStopped{};
    }
    SDL_DisplayMode display{};
    int index = SDL_GetWindowDisplayIndex(SDL_GetWindowFromID(window_->id()));
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &display) == 0 && display.refresh_rate > 0)
        refresh_period_ = std::chrono::microseconds(1'000'000 / display.refresh_rate);
    redraw_ = true;
}

void SdlFrontend::on_text(pc::TextStream stream, std::string_view text) {
    std::FILE* to = stream == pc::TextStream::kStandardError ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

int SdlFrontend::finish(int status) {
    hold_audio();  // nothing more comes: the end is no underrun
    window_.reset();
    std::fflush(stdout);
    std::fflush(stderr);
    return no_window_ ? kNoDisplayStatus : status;
}

void SdlFrontend::pump_events() {
    // One close of the last window arrives as two events, its window's close and then SDL_QUIT:
    // they are one request, and it is asked about once, after everything pending is taken.
    bool close_requested = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                close_requested = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    close_requested = true;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    repeat_.release_all();  // its key-up goes to another window
                } else {
                    redraw_ = true;  // resized, exposed, moved between displays
                }
                break;
            case SDL_KEYDOWN:
                on_key_down(event.key);
                break;
            case SDL_KEYUP:
                on_key_up(event.key);
                break;
            case SDL_TEXTINPUT:
                on_text_input(event.text.text);
                break;
            case SDL_MOUSEMOTION:
                on_mouse_move(event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT &&
                    event.button.button != SDL_BUTTON_RIGHT)
                    break;
                on_mouse_move(event.button.x, event.button.y);
                pc_.mouse().set_button(event.button.button == SDL_BUTTON_LEFT
                                           ? pc::MouseButton::kLeft
                                           : pc::MouseButton::kRight,
                                       event.type == SDL_MOUSEBUTTONDOWN);
                break;
            default:
                break;
        }
    }
    if (close_requested) on_close_request();
}

void SdlFrontend::on_key_down(const SDL_KeyboardEvent& event) {
    text_key_ = -1;
    ignore_next_text_ = false;
    SDL_Keycode key = event.keysym.sym;
    // The host's own repeat is ignored (with the text it types): the keyboard's typematic repeat
    // stands in for it at the rate the program chose.
    if (event.repeat != 0) {
        ignore_next_text_ = true;
        return;
    }
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.keysym.mod & KMOD_ALT) != 0) {
        if (window_) {
            hold_audio();                  // the switch may keep the thread for a few frames
            window_->toggle_fullscreen();  // a host key: the program never sees it
        }
        return;
    }
    bool num_lock = (event.keysym.mod & KMOD_NUM) != 0;
    if (IsKeypadText(key)) ignore_next_text_ = true;
    if (std::optional<pc::KeyPress> press = KeyForHostKey(key, num_lock)) {
        pc_.keyboard().queue_key(*press);
        repeat_.press(event.keysym.scancode, *press, Clock::now());
        return;
    }
    text_key_ = event.keysym.scancode;  // the text input that follows, if any, is this key's
}

void SdlFrontend::on_key_up(const SDL_KeyboardEvent& event) {
    repeat_.release(event.keysym.scancode);
}

void SdlFrontend::on_text_input(const char* utf8) {
    if (ignore_next_text_) {
        ignore_next_text_ = false;
        return;
    }
    // The program's font and the BIOS codes are ASCII: other characters have no key here.
    for (const char* c = utf8; *c != '\0'; ++c) {
        std::optional<pc::KeyPress> press = KeyForCharacter(*c);
        if (!press) continue;
        pc_.keyboard().queue_key(*press);
        if (text_key_ >= 0) repeat_.press(text_key_, *press, Clock::now());
    }
    text_key_ = -1;
}

void SdlFrontend::on_mouse_move(int x, int y) {
    if (!window_) return;
    DriverPoint p = window_->to_driver(x, y);
    if (p.x == last_driver_x_ && p.y == last_driver_y_) return;
    last_driver_x_ = p.x;
    last_driver_y_ = p.y;
    pc_.mouse().move_to(p.x, p.y);
}

void SdlFrontend::on_close_request() {
    if (!ProgramHasSong(pc_)) throw pc::MachineStopped{};
    static constexpr SDL_MessageBoxButtonData kButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Quit"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.window = window_ ? SDL_GetWindowFromID(window_->id()) : nullptr;
    box.title = title_.c_str();
    box.message = "Quit and lose the song in memory?";
    box.numbuttons = 2;
    box.buttons = kButtons;
    int answer = 0;
    hold_audio();  // the question waits for the user; the sound goes on after it
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        std::fprintf(stderr, "%s: cannot ask before quitting: %s\n", title_.c_str(),
                     SDL_GetError());
        return;
    }
    redraw_ = true;
    if (answer == 1) throw pc::MachineStopped{};
}

void SdlFrontend::repeat_held_key() {
    uint8_t typematic = pc_.keyboard_controller().typematic().value_or(kDefaultTypematic);
    if (repeat_.repeat_due(Clock::now(), typematic)) pc_.keyboard().queue_key(repeat_.key());
}

void SdlFrontend::push_audio() {
    if (!audio_) return;
    pc_.sound().render_to(pc_.now());
    std::vector<float> samples = MixForOutput(pc_.sound().take_samples());
    audio_->push(samples);
}

void SdlFrontend::present_if_changed() {
    if (!window_) return;
    std::span<const uint8_t> screen = pc_.memory().view(pc::Memory::kScreenBase, 64000);
    uint64_t palette = pc_.vga().palette_generation();
    bool changed = redraw_ || palette != shown_palette_ ||
                   std::memcmp(screen.data(), shown_.data(), shown_.size()) != 0;
    if (!changed) return;
    // At most once per display refresh, on the refresh's own grid: with 70 retraces a second on a
    // 60 Hz display, the first retrace after each refresh shows the newest frame and the frames
    // in between are left out. After a pause the grid starts again from now.
    Clock::time_point now = Clock::now();
    if (now < next_present_) return;
    next_present_ += refresh_period_;
    if (next_present_ < now) next_present_ = now + refresh_period_;
    std::copy(screen.begin(), screen.end(), shown_.begin());
    shown_palette_ = palette;
    redraw_ = false;
    window_->present(shown_, pc_.vga().palette());
    ++figures_.presents;
}

void SdlFrontend::hold_audio() {
    if (audio_) audio_->hold();
}

}  // namespace voxar::host::sdl

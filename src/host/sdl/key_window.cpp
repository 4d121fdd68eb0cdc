/*
 * Opens a small black window and turns its SDL events into key presses for a caller that polls.
 * Open takes one reference on SDL's video and event subsystems, which its later failure paths or
 * the destructor give back. take_keys empties SDL's whole event queue at each call, so events it
 * has no use for are dropped there.
 */
#include "host/sdl/key_window.h"

#include "host/key_codes.h"
#include "host/sdl/sdl_keys.h"

namespace voxar::host::sdl {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 80;

}  // namespace

std::unique_ptr<KeyWindow> KeyWindow::Open(const std::string& title, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drivers that draw into memory when no display answers: a window there
    // can never be seen, nor take a key.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        error = "SDL has only its " + driver + " video driver";
        // SDL counts subsystem references, so this undoes only the init above.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Window* window =
        SDL_CreateWindow((title + " - press a key to stop").c_str(), SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    if (window == nullptr) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);  // may be null: nothing drawn
    auto key_window = std::make_unique<KeyWindow>(window, renderer);
    key_window->clear();
    return key_window;
}

// The renderer belongs to the window, and both need the video subsystem, hence this order.
KeyWindow::~KeyWindow() {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void KeyWindow::clear() {
    if (renderer_ == nullptr) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

std::vector<pc::KeyPress> KeyWindow::take_keys() {
    std::vector<pc::KeyPress> keys;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            // Closing the last window can bring both events, so one close may yield Esc twice.
            if (std::optional<pc::KeyPress> esc = KeyForName("esc")) keys.push_back(*esc);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            clear();
        } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            // Any key stops the player: a printable one as its unshifted character is enough.
            SDL_Keycode key = event.key.keysym.sym;
            std::optional<pc::KeyPress> press =
                KeyForHostKey(key, (event.key.keysym.mod & KMOD_NUM) != 0);
            // Printable ASCII only, which also keeps the cast to char lossless. The keycode
            // ignores Shift: the A key gives 0x61, so it is looked up as 'a' either way.
            if (!press && key >= 0x20 && key < 0x7F)
                press = KeyForCharacter(static_cast<char>(key));
            if (press) keys.push_back(*press);
        }
    }
    return keys;
}

}  // namespace voxar::host::sdl

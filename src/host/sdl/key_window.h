#pragma once
// A small, empty window that only takes keys: for the standalone player when no terminal is
// attached to read them from. Closing it counts as Esc, so the program stops as after a key.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"

namespace voxar::host::sdl {

class KeyWindow {
  public:
    // Nothing, with SDL's reason in `error`, when there is no display to open it on.
    static std::unique_ptr<KeyWindow> Open(const std::string& title, std::string& error);
    KeyWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
    ~KeyWindow();
    KeyWindow(const KeyWindow&) = delete;
    KeyWindow& operator=(const KeyWindow&) = delete;

    // The keys pressed since the last call (the host's own repeat left out).
    std::vector<pc::KeyPress> take_keys();

  private:
    void clear();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
};

}  // namespace voxar::host::sdl

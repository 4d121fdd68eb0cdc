#pragma once
// The window that shows mode 13h: screen memory through the DAC palette, fitted to the window
// with crisp pixels (picture_fit.h), letterboxed in black, resizable, with a fullscreen toggle.
// The host's cursor is hidden over it; the program draws its own pointer.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/sdl/picture_fit.h"
#include "pc/vga.h"

namespace voxar::host::sdl {

struct WindowSettings {
    int scale = 3;  // the window's size as a whole-number multiple of the picture
    bool fullscreen = false;
    bool square_pixels = false;
};

class ScreenWindow {
  public:
    // Nothing, with SDL's reason in `error`, when the window cannot be made.
    static std::unique_ptr<ScreenWindow> Open(const std::string& title,
                                              const WindowSettings& settings, std::string& error);
    ScreenWindow() = default;  // closed: Open() makes a working one
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // Draws 320 x 200 palette indices through the DAC and shows them.
    void present(std::span<const uint8_t> pixels, const pc::Vga::Palette& palette);
    void toggle_fullscreen();
    Uint32 id() const { return SDL_GetWindowID(window_); }
    // A pointer position in window points as a mouse-driver position.
    DriverPoint to_driver(int window_x, int window_y) const;

  private:
    PictureFit current_fit() const;
    bool ensure_prescaled(const PictureFit& fit);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;    // 320 x 200, nearest
    SDL_Texture* prescaled_ = nullptr;  // whole-number multiple, linear to the target
    int prescale_x_ = 0, prescale_y_ = 0;
    bool square_pixels_ = false;
    std::array<uint32_t, kPictureWidth * kPictureHeight> rgb_{};
};

}  // namespace voxar::host::sdl

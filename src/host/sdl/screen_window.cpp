/*
 * Shows frames of palette indices in a resizable SDL window. present turns the indices into ARGB,
 * uploads them to picture_, enlarges that by whole numbers into prescaled_ and scales the result
 * linearly onto the fitted rectangle. The fit is worked out again from the renderer's output size
 * for each present and each pointer conversion, so both follow a resize without being told.
 */
#include "host/sdl/screen_window.h"

#include <algorithm>

namespace voxar::host::sdl {

namespace {

// A 6-bit DAC component as 8 bits, rounded as the screenshots write it.
uint32_t Expand(uint8_t v) {
    // Adding 31, half the divisor rounded down, rounds to the nearest value: 32 gives 8191 / 63 =
    // 130, and 63 gives 255.
    return (static_cast<uint32_t>(v & 63) * 255 + 31) / 63;
}

}  // namespace

std::unique_ptr<ScreenWindow> ScreenWindow::Open(const std::string& title,
                                                 const WindowSettings& settings,
                                                 std::string& error) {
    // An early return below destroys this object, and its destructor frees whatever had been made
    // by then.
    auto w = std::make_unique<ScreenWindow>();
    w->square_pixels_ = settings.square_pixels;
    PixelRect size = WindowSizeForScale(settings.scale, settings.square_pixels);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  size.width, size.height, flags);
    if (w->window_ == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // No vsync: a present must never hold the emulation back; the frontend itself presents at
    // most once per display refresh.
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    // Without an accelerated renderer, take whichever one SDL can offer.
    if (w->renderer_ == nullptr) w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
    if (w->renderer_ == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    w->picture_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
    if (w->picture_ == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // Nearest sampling makes each source pixel a solid block when the picture is enlarged.
    SDL_SetTextureScaleMode(w->picture_, SDL_ScaleModeNearest);
    SDL_ShowCursor(SDL_DISABLE);  // only over our window: the program draws its own pointer
    return w;
}

ScreenWindow::~ScreenWindow() {
    // Textures go before their renderer, and the renderer before its window.
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_ShowCursor(SDL_ENABLE);
}

PictureFit ScreenWindow::current_fit() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return FitPicture(width, height, square_pixels_);
}

bool ScreenWindow::ensure_prescaled(const PictureFit& fit) {
    // On false, present draws the picture straight to the window in one nearest-sampled step.
    if (!SDL_RenderTargetSupported(renderer_)) return false;
    // Many resizes keep the same factors: target widths from 960 to 1279 all give prescale_x 3.
    if (prescaled_ != nullptr && fit.prescale_x == prescale_x_ && fit.prescale_y == prescale_y_)
        return true;
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   kPictureWidth * fit.prescale_x, kPictureHeight * fit.prescale_y);
    // The old texture is gone and the pointer is null, so the next present tries again.
    if (prescaled_ == nullptr) return false;
    SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
    prescale_x_ = fit.prescale_x;
    prescale_y_ = fit.prescale_y;
    return true;
}

void ScreenWindow::present(std::span<const uint8_t> pixels, const pc::Vga::Palette& palette) {
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        // The palette holds three bytes per colour, in the order red, green, blue; the top byte
        // makes it opaque.
        colours[i] = 0xFF000000u | Expand(palette[3 * i]) << 16 | Expand(palette[3 * i + 1]) << 8 |
                     Expand(palette[3 * i + 2]);
    }
    // A span shorter than the picture leaves the previous pixels in the rest.
    for (size_t i = 0; i < rgb_.size() && i < pixels.size(); ++i)
        rgb_[i] = colours[pixels[i]];
    SDL_UpdateTexture(picture_, nullptr, rgb_.data(), kPictureWidth * 4);

    PictureFit fit = current_fit();
    SDL_Rect target{fit.target.x, fit.target.y, fit.target.width, fit.target.height};
    if (ensure_prescaled(fit)) {
        // The copy covers the whole texture, so it needs no clearing. The target must return to
        // null before the window itself is drawn.
        SDL_SetRenderTarget(renderer_, prescaled_);
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // The clear paints the letterbox bars, which the copy to target does not touch.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, prescaled_, nullptr, &target);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, picture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

void ScreenWindow::toggle_fullscreen() {
    // The state is read from SDL's window flags, so there is no copy of it to keep in step.
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

DriverPoint ScreenWindow::to_driver(int window_x, int window_y) const {
    // Window points to output pixels: they differ on a high-density display.
    int points_w = 1, points_h = 1, pixels_w = 1, pixels_h = 1;
    SDL_GetWindowSize(window_, &points_w, &points_h);
    SDL_GetRendererOutputSize(renderer_, &pixels_w, &pixels_h);
    // The half aims at the middle of the point: with 960 points over 1920 pixels, point 0 maps to
    // 1.0, the centre of the two pixels it covers.
    double x = (window_x + 0.5) * pixels_w / std::max(points_w, 1);
    double y = (window_y + 0.5) * pixels_h / std::max(points_h, 1);
    return ToDriver(current_fit(), x, y);
}

}  // namespace voxar::host::sdl

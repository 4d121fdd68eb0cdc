#include "host/sdl/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace voxar::host::sdl {

namespace {

// The shape of the shown picture: 4:3 on a VGA monitor (320 x 240 square units), else 320 x 200.
constexpr int kAspectWidth = 320;
int AspectHeight(bool square_pixels) {
    return square_pixels ? kPictureHeight : 240;
}

int Clamp(double v, int high) {
    return std::clamp(static_cast<int>(std::floor(v)), 0, high);
}

}  // namespace

PixelRect WindowSizeForScale(int scale, bool square_pixels) {
    return {0, 0, kAspectWidth * scale, AspectHeight(square_pixels) * scale};
}

PictureFit FitPicture(int width, int height, bool square_pixels) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    int aspect_height = AspectHeight(square_pixels);
    // Largest rectangle of the aspect inside the output, in whole pixels (cross-multiplied so a
    // window of exactly the right shape keeps every pixel).
    PictureFit fit;
    if (static_cast<long long>(width) * aspect_height <=
        static_cast<long long>(height) * kAspectWidth) {
        fit.target.width = width;
        fit.target.height = std::max(
            1, static_cast<int>(static_cast<long long>(width) * aspect_height / kAspectWidth));
    } else {
        fit.target.height = height;
        fit.target.width = std::max(
            1, static_cast<int>(static_cast<long long>(height) * kAspectWidth / aspect_height));
    }
    fit.target.x = (width - fit.target.width) / 2;
    fit.target.y = (height - fit.target.height) / 2;
    fit.prescale_x = std::max(1, fit.target.width / kPictureWidth);
    fit.prescale_y = std::max(1, fit.target.height / kPictureHeight);
    return fit;
}

DriverPoint ToDriver(const PictureFit& fit, double output_x, double output_y) {
    double u = (output_x - fit.target.x) * kDriverWidth / fit.target.width;
    double v = (output_y - fit.target.y) * kDriverHeight / fit.target.height;
    return {Clamp(u, kDriverWidth - 1), Clamp(v, kDriverHeight - 1)};
}

}  // namespace voxar::host::sdl

#pragma once
// Where the 320 x 200 picture goes in a window of any size, and how it is scaled there without
// blur or shimmer: first by whole numbers on each axis (every source pixel becomes the same block),
// then by a linear fit of that larger picture to the exact size, which only softens the one row or
// column of output pixels where two blocks meet. The picture keeps its aspect (the 4:3 of a VGA
// monitor, whose pixels are 1.2 times taller than wide, or square pixels) and is letterboxed.
namespace voxar::host::sdl {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
// The mouse driver's virtual screen in mode 13h: twice the picture in both directions.
inline constexpr int kDriverWidth = 640;
inline constexpr int kDriverHeight = 400;

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct PictureFit {
    PixelRect target;    // where the picture lands in the output, in output pixels
    int prescale_x = 1;  // the whole-number factors of the first step
    int prescale_y = 1;
    bool operator==(const PictureFit&) const = default;
};

// The window size, in screen points, for a whole-number scale of the picture.
PixelRect WindowSizeForScale(int scale, bool square_pixels);

// The fit into an output of `width` x `height` pixels (both at least 1).
PictureFit FitPicture(int width, int height, bool square_pixels);

struct DriverPoint {
    int x = 0, y = 0;
};
// An output pixel position (the pointer, in output pixels) as a mouse-driver position,
// 0..639 x 0..399; positions in the letterbox are held at the picture's edge.
DriverPoint ToDriver(const PictureFit& fit, double output_x, double output_y);

}  // namespace voxar::host::sdl

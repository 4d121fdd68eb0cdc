#pragma once
// The VOXAR logo: chrome block letters with an outline and a drop shadow on a dark plate.
#include "canvas.h"

namespace voxar::artwork {

void DrawLogo(Canvas& canvas, Rect plate);

// The desktop icon's picture: the logo's V on a square piece of its plate, kLogoMarkSize pixels a
// side with its top left corner at `at`.
inline constexpr int kLogoMarkSize = 16;
void DrawLogoMark(Canvas& canvas, Point at);

}  // namespace voxar::artwork

#pragma once
// The VOXAR logo: chrome block letters with an outline and a drop shadow on a dark plate.
#include "canvas.h"

namespace voxar::artwork {

void DrawLogo(Canvas& canvas, Rect plate);

}  // namespace voxar::artwork

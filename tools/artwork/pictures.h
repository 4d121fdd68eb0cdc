#pragma once
// The two pictures of the program, drawn from the screen layout.
#include "canvas.h"

namespace voxar::artwork {

// The main screen as it looks at start-up, the meters lit.
Canvas DrawMainPicture();
// The windows and panels other screens lay over the main screen, each at its own area.
Canvas DrawWidgetPicture();

}  // namespace voxar::artwork

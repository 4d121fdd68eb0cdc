#pragma once
// The demo song, "ZUZOVIZ": the project's own piece, composed here as data.
#include "tools/demosong/song_image.h"

namespace voxar::demosong {

inline constexpr int kStartTicksPerRow = 7;  // the speed voxar plays at before any effect B

Song DemoSong();

}  // namespace voxar::demosong

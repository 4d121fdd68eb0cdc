#pragma once
// The two full-screen pictures everything on the screen is copied from, read once at start-up
// from the program's own executable, where they follow the load image in the run-coded PICTA
// format: a 50-byte text header whose length field (offset 24, 8 hexadecimal digits) counts the
// pixel data, 768 bytes of 8-bit red, green, blue, then the runs of 320 x 200 pixels.
#include <cstdint>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::ui {

inline constexpr const char* kPictureFileName = "VOXAR2_4.EXE";
inline constexpr uint16_t kPicturePixels = 64000;  // 320 x 200

// Where PaletteShadow keeps entry i's 6-bit component c (0 red, 1 green, 2 blue): the DAC's own
// order, three bytes an entry.
constexpr size_t PaletteShadowIndex(size_t entry, size_t component) {
    return 3 * entry + component;
}

// Opens the executable through the program path, seeks to pictureOffset (the length of the file
// before the pictures), resets the mouse, decodes the main picture into MainPictureSegment and
// programs the DAC and PaletteShadow from its palette (8-bit values shifted down to 6 bits),
// decodes the widget picture into WidgetPictureSegment (its own palette is skipped: it is shown
// with the main one) and closes the file. The widget and scratch buffers hold the coded data on
// the way. DOS failures go to the error report and the loading goes on.
void LoadPictures(pc::Machine& pc, state::AppState& state, uint32_t pictureOffset);

}  // namespace voxar::ui

#pragma once
// The palette both pictures carry, and the names the artwork gives its entries. Entries 16..239
// belong to the fourteen meter bars and hold the lit ramp; everything else is drawn with entries
// 0..15 and 240..255. Highlights XOR with 3, so colours that meet inside a highlighted button
// come in pairs c / c XOR 3: background 2 turns into the pressed face 1, black labels into
// yellow 3, and the light and dark bevels 13 and 14 swap, which makes a button look pressed in.
#include <array>
#include <cstdint>

namespace voxar::artwork {

namespace ink {
inline constexpr uint8_t kBlack = 0;        // labels on buttons, panel values
inline constexpr uint8_t kPressedFace = 1;  // the background under a highlight
inline constexpr uint8_t kBackground = 2;   // teal panels
inline constexpr uint8_t kYellow = 3;       // lit labels, directories, settings labels
inline constexpr uint8_t kCursorEdge = 5;   // pattern editor cursor ends
inline constexpr uint8_t kOrange = 6;       // cursor middle, help headings
inline constexpr uint8_t kOutline = 8;      // outer edge of windows and drop shadows
inline constexpr uint8_t kPale = 9;         // help text
inline constexpr uint8_t kText = 12;        // window texts, names, pattern cells
inline constexpr uint8_t kBevelLight = 13;
inline constexpr uint8_t kBevelDark = 14;
inline constexpr uint8_t kWhite = 15;
inline constexpr uint8_t kTitleBar = 240;
inline constexpr uint8_t kDisplay = 241;  // dark screens: logo plate, waveform box
inline constexpr uint8_t kChrome = 242;   // 242..247: the logo letters, light to dark
inline constexpr int kChromeShades = 6;
inline constexpr uint8_t kLogoShadow = 248;
inline constexpr uint8_t kDim = 249;  // controls without a function
inline constexpr uint8_t kDimDark = 250;
inline constexpr uint8_t kGridLine = 251;  // faint lines of the logo plate
inline constexpr uint8_t kWave = 252;      // the flat line of the inert waveform display
inline constexpr uint8_t kFile = 255;      // file names in the list
}  // namespace ink

// 256 entries of red, green, blue, 8 bits each. Each component is a 6-bit DAC value written as
// v x 4 + v / 16, so the loader's shift right by 2 gives back the DAC value exactly.
using Palette = std::array<uint8_t, 768>;
Palette BuildPalette();

}  // namespace voxar::artwork

/*
 * Builds the 768-byte palette from a fixed table of 6-bit colours and a ramp interpolated between
 * key colours for the meter bars. Both pass through one function that widens each component to 8
 * bits. The table is written first, so a meter entry would replace a table entry of the same
 * index, and an index named by neither stays black.
 */
#include "palette.h"

#include <cstddef>

#include "ui/screen_layout.h"

namespace voxar::artwork {

namespace {

struct Dac {
    int red, green, blue;  // 0..63
};

// Colours as 6-bit DAC values.
struct Entry {
    uint8_t index;
    Dac colour;
};

constexpr Entry kEntries[] = {
    {ink::kBlack, {0, 0, 0}},
    {ink::kPressedFace, {4, 18, 21}},
    {ink::kBackground, {9, 33, 35}},
    {ink::kYellow, {63, 57, 19}},
    {4, {50, 52, 52}},
    {ink::kCursorEdge, {54, 18, 6}},
    {ink::kOrange, {63, 38, 11}},
    {7, {24, 26, 28}},
    {ink::kOutline, {1, 6, 7}},
    {ink::kPale, {43, 59, 57}},
    {10, {27, 48, 46}},
    {11, {11, 15, 16}},
    {ink::kText, {63, 62, 55}},
    {ink::kBevelLight, {31, 51, 52}},
    {ink::kBevelDark, {2, 15, 18}},
    {ink::kWhite, {63, 63, 63}},
    {ink::kTitleBar, {3, 11, 18}},
    {ink::kDisplay, {1, 7, 10}},
    {ink::kChrome + 0, {63, 63, 63}},
    {ink::kChrome + 1, {50, 60, 62}},
    {ink::kChrome + 2, {34, 52, 58}},
    {ink::kChrome + 3, {14, 33, 44}},
    {ink::kChrome + 4, {30, 50, 56}},
    {ink::kChrome + 5, {52, 60, 62}},
    {ink::kLogoShadow, {0, 3, 5}},
    {ink::kDim, {22, 42, 44}},
    {ink::kDimDark, {6, 24, 27}},
    {ink::kGridLine, {3, 12, 16}},
    {ink::kWave, {16, 52, 30}},
    {253, {40, 40, 40}},
    {254, {20, 20, 20}},
    {ink::kFile, {60, 60, 60}},
};

// The lit meter, bottom band first: green rising through yellow to red at the top.
constexpr Dac kRampKeys[] = {{4, 26, 8},   {10, 40, 10}, {16, 54, 12}, {36, 62, 12},
                             {62, 60, 12}, {63, 40, 8},  {63, 14, 8}};
// Band at which each colour of kRampKeys is reached, index for index. The values must rise
// strictly, because RampBand divides by the distance between neighbours.
constexpr int kRampKeyBands[] = {0, 3, 6, 9, 11, 13, 15};

// Finds the first key at or above the band and blends from the key before it. Band 4 lies between
// keys 3 and 6, so {10, 40, 10} and {16, 54, 12} give {12, 45, 11}.
Dac RampBand(int band) {
    for (size_t k = 1; k < std::size(kRampKeys); ++k) {
        if (band > kRampKeyBands[k]) continue;
        const int from = kRampKeyBands[k - 1];
        const int span = kRampKeyBands[k] - from;
        const Dac a = kRampKeys[k - 1];
        const Dac b = kRampKeys[k];
        auto mix = [&](int p, int q) { return p + ((q - p) * (band - from) + span / 2) / span; };
        return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
    }
    // Bands past the last key keep its colour.
    return kRampKeys[std::size(kRampKeys) - 1];
}

void Put(Palette& palette, int index, Dac colour) {
    // The top two of the six bits are repeated at the bottom, so 63 becomes 255 and 0 stays 0.
    auto byte = [](int dac) { return static_cast<uint8_t>(dac * 4 + dac / 16); };
    palette[static_cast<size_t>(index) * 3 + 0] = byte(colour.red);
    palette[static_cast<size_t>(index) * 3 + 1] = byte(colour.green);
    palette[static_cast<size_t>(index) * 3 + 2] = byte(colour.blue);
}

}  // namespace

Palette BuildPalette() {
    Palette palette{};
    for (const Entry& entry : kEntries)
        Put(palette, entry.index, entry.colour);
    // Every bar holds the same ramp: the play screens light a bar from bar 1's entries.
    for (int bar = 1; bar <= ui::layout::kMeterBars; ++bar)
        for (int band = 0; band < ui::layout::kMeterBands; ++band)
            Put(palette, ui::layout::MeterFirstEntry(bar) + band, RampBand(band));
    return palette;
}

}  // namespace voxar::artwork

#include "pc/vga.h"

namespace voxar::pc {

void Vga::set_mode(uint8_t mode) {
    mode_ = mode;
    load_default_palette();
}

void Vga::write_dac_data(uint8_t value) {
    palette_[write_index_ * 3u + write_component_] = value & 0x3F;
    ++palette_generation_;
    if (++write_component_ == 3) {
        write_component_ = 0;
        ++write_index_;  // wraps from 255 to 0
    }
}

uint8_t Vga::read_dac_data() {
    uint8_t value = palette_[read_index_ * 3u + read_component_];
    if (++read_component_ == 3) {
        read_component_ = 0;
        ++read_index_;
    }
    return value;
}

uint8_t Vga::read_input_status(Tick now) {
    uint8_t status = 0;
    if (in_vertical_retrace(now)) status |= 0x08;
    // The beam position in dots since the first retrace began at line 412 of a 449-line frame:
    // blanking covers lines 400..448 and dots 640..799 of every line.
    uint64_t dots = now * 25'175'000ull / kPitInputHz;
    uint64_t in_frame = (dots + 412ull * 800) % (449ull * 800);
    if (in_frame / 800 >= 400 || in_frame % 800 >= 640) status |= 0x01;
    return status;
}

// The palette the BIOS loads with a mode set: the 16 EGA colours, 16 greys, then 24 hues at
// three saturations and three intensities, and 8 blacks.
void Vga::load_default_palette() {
    static constexpr uint8_t kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                            {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                            {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    static constexpr uint8_t kGrey[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                          28, 32, 36, 40, 45, 50, 56, 63};
    static constexpr uint8_t kLevels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // Hue steps as (red, green, blue) indices into a level row: blue, magenta, red, yellow,
    // green, cyan and back towards blue.
    static constexpr uint8_t kHue[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    palette_.fill(0);
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            palette_[i * 3 + c] = kEga[i][c];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            palette_[(16 + i) * 3 + c] = kGrey[i];
    for (int row = 0; row < 9; ++row)
        for (int hue = 0; hue < 24; ++hue)
            for (int c = 0; c < 3; ++c)
                palette_[(32 + row * 24 + hue) * 3 + c] = kLevels[row][kHue[hue][c]];
    ++palette_generation_;
    write_index_ = write_component_ = read_index_ = read_component_ = 0;
}

}  // namespace voxar::pc

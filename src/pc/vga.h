#pragma once
// The VGA as the programs use it: the BIOS mode number, the DAC and the input status register.
//   3C8h write: DAC write index (read: the write index); 3C7h write: DAC read index;
//   3C9h: red, green, blue in turn, 6 bits each, the index advancing after blue.
//   3DAh read: input status 1, bit 3 = vertical retrace, bit 0 = display disabled (blanking).
#include <array>
#include <cstdint>

#include "pc/timing.h"

namespace voxar::pc {

class Vga {
  public:
    using Palette = std::array<uint8_t, 768>;  // 256 x (red, green, blue), 0..63

    Vga() { load_default_palette(); }

    uint8_t mode() const { return mode_; }
    void set_mode(uint8_t mode);

    void write_dac_write_index(uint8_t index) {
        write_index_ = index;
        write_component_ = 0;
    }
    uint8_t dac_write_index() const { return write_index_; }
    void write_dac_read_index(uint8_t index) {
        read_index_ = index;
        read_component_ = 0;
    }
    void write_dac_data(uint8_t value);
    uint8_t read_dac_data();

    static uint8_t read_input_status(Tick now);

    const Palette& palette() const { return palette_; }
    // Bumped on every change of the DAC, so a frontend can tell when to present again.
    uint64_t palette_generation() const { return palette_generation_; }

    void load_default_palette();

  private:
    uint8_t mode_ = 3;
    Palette palette_{};
    uint64_t palette_generation_ = 0;
    uint8_t write_index_ = 0, write_component_ = 0;
    uint8_t read_index_ = 0, read_component_ = 0;
};

}  // namespace voxar::pc

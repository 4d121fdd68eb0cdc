#pragma once
// The RT/CMOS index port 70h: bits 6-0 select a CMOS register, bit 7 = 1 masks the NMI. The port
// is write-only on the AT; it reads back the last value written so that save-and-restore code
// puts back exactly what it found. 71h reads and writes the selected register.
#include <array>
#include <cstdint>

namespace voxar::pc {

class Cmos {
  public:
    uint8_t read_index() const { return index_; }
    void write_index(uint8_t value) { index_ = value; }
    uint8_t read_data() const { return ram_[index_ & 0x7F]; }
    void write_data(uint8_t value) { ram_[index_ & 0x7F] = value; }
    bool nmi_masked() const { return (index_ & 0x80) != 0; }

  private:
    uint8_t index_ = 0;
    std::array<uint8_t, 128> ram_{};
};

}  // namespace voxar::pc

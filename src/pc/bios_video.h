#pragma once
// The video BIOS, interrupt 10h:
//   AH=00h set mode AL (13h 320x200x256, 06h 640x200x2, 03h 80x25 text; AL bit 7 keeps memory):
//          clears the mode's memory, reloads the default DAC palette, updates the data area
//   AH=0Fh AL = mode, AH = columns, BH = page 0
#include <cstdint>

#include "pc/registers.h"

namespace voxar::pc {

class Pc;

class BiosVideo {
  public:
    explicit BiosVideo(Pc& pc) : pc_(pc) {}
    void install();
    void set_mode(uint8_t mode);

  private:
    void service(Registers& regs);
    Pc& pc_;
};

}  // namespace voxar::pc

#pragma once
// DOS, interrupt 21h, as far as the programs need it:
//   02h write DL to standard output          09h write DS:DX up to '$' to standard output
//   19h AL = current drive (0 = A:)          25h set vector AL to DS:DX    35h ES:BX = vector AL
//   30h version (5.0)                        40h write CX bytes at DS:DX to handle BX (1, 2)
//   4Ch end the program with exit code AL    62h BX = PSP segment
// Standard output and error go to the host (CR LF written as LF). The program's PSP points at
// its environment block: the strings, an empty one, the word 1, then the program's path.
#include <cstdint>
#include <string>

#include "pc/registers.h"

namespace voxar::pc {

class Pc;

class Dos {
  public:
    static constexpr uint16_t kEnvironmentSegment = 0x0060;
    static constexpr uint16_t kPspSegment = 0x0100;

    explicit Dos(Pc& pc) : pc_(pc) {}
    void install();

    uint16_t psp_segment() const { return kPspSegment; }

  private:
    void service(Registers& regs);
    void write_text(int handle, const std::string& bytes);
    void build_environment();

    Pc& pc_;
    bool pending_cr_[3] = {false, false, false};
};

}  // namespace voxar::pc

#pragma once
// What a DOS program has of the machine it runs on: the CPU interface (ports, the interrupt flag,
// vectors, software interrupts and far calls) and memory. Program code receives this handle and
// nothing more; the devices, the DOS internals, the frontend and the clock's controls stay with
// the Pc, which is the only kind of Machine.
#include "pc/cpu.h"
#include "pc/memory.h"

namespace voxar::pc {

class Machine {
  public:
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Cpu& cpu() { return cpu_; }
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }

  protected:
    // The Pc hands in its own members, before they are built: they are used only after.
    Machine(Cpu& cpu, Memory& memory) : cpu_(cpu), memory_(memory) {}
    ~Machine() = default;

  private:
    Cpu& cpu_;
    Memory& memory_;
};

}  // namespace voxar::pc

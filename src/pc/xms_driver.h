#pragma once
// An XMS driver over the extended memory pool (linear 110000h up): found through interrupt 2Fh
// (AX=4300h gives AL=80h; AX=4310h gives the entry point in ES:BX) and called far with AH =
//   08h query free: AX = largest free block, DX = total free (KB); BL = 0
//   09h allocate DX KB: AX = 1 and DX = handle, or AX = 0 and BL = error
//   0Ah free handle DX      0Ch lock: DX:BX = linear address      0Dh unlock
// Errors in BL: 80h not implemented, A0h no memory, A1h no handle, A2h bad handle,
// AAh not locked, ABh locked, ACh lock count overflow.
#include <cstdint>
#include <vector>

#include "pc/registers.h"

namespace voxar::pc {

class Pc;

class XmsDriver {
  public:
    explicit XmsDriver(Pc& pc) : pc_(pc) {}
    void install();

    uint32_t free_kb() const;
    uint32_t largest_free_kb() const;

  private:
    struct Block {
        uint32_t start_kb = 0;  // from the base of the pool
        uint32_t size_kb = 0;
        uint16_t handle = 0;
        uint8_t locks = 0;
    };
    void multiplex(Registers& regs);
    void entry(Registers& regs);
    Block* find(uint16_t handle);
    static void fail(Registers& regs, uint8_t error);

    Pc& pc_;
    std::vector<Block> blocks_;  // sorted by start
    uint16_t next_handle_ = 1;
};

}  // namespace voxar::pc

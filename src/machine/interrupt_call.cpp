/*
 * Loads a register block into the processor's registers, makes a software interrupt or far call
 * with them, and stores the results in the same block.
 */
#include "machine/interrupt_call.h"

namespace voxar::machine {

namespace {

pc::Registers Load(const RegisterBlock& block) {
    // NumberOrFlags is not loaded, so the flags start as pc::Registers sets them.
    pc::Registers r;
    r.ax = block.AX, r.bx = block.BX, r.cx = block.CX, r.dx = block.DX;
    r.si = block.SI, r.es = block.ES, r.di = block.DI, r.bp = block.BP;
    r.ds = block.DS;  // last, after every variable has been read
    return r;
}

void Store(const pc::Registers& r, RegisterBlock& block) {
    block.AX = r.ax, block.BX = r.bx, block.DS = r.ds, block.BP = r.bp;
    block.NumberOrFlags = r.flags;
    block.DI = r.di, block.ES = r.es, block.SI = r.si, block.CX = r.cx, block.DX = r.dx;
}

}  // namespace

void CallInterrupt(pc::Machine& pc, RegisterBlock& registers) {
    pc::Registers r = Load(registers);
    // The number must be read before Store overwrites it with the flags; 0121h calls interrupt
    // 21h.
    pc.cpu().interrupt(static_cast<uint8_t>(registers.NumberOrFlags), r);
    Store(r, registers);
}

void CallFarProcedure(pc::Machine& pc, uint16_t segment, uint16_t offset,
                      RegisterBlock& registers) {
    pc::Registers r = Load(registers);
    pc.cpu().far_call({segment, offset}, r);
    Store(r, registers);
}

}  // namespace voxar::machine

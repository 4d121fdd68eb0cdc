#pragma once
// The one generic way the program reaches DOS, the mouse driver and the XMS driver: a software
// interrupt, or a far call to a driver's entry point, made with a block of register values that
// the caller fills in and gets back.
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

// Ten 16-bit variables, both input and output. The tenth carries the interrupt number in (low 8
// bits, CallInterrupt only) and the flags word out (carry in bit 0): a caller that reuses the
// block must set the number again.
struct RegisterBlock {
    uint16_t AX = 0, BX = 0, CX = 0, DX = 0;
    uint16_t DS = 0, SI = 0, ES = 0, DI = 0, BP = 0;
    uint16_t NumberOrFlags = 0;

    uint8_t AH() const { return static_cast<uint8_t>(AX >> 8); }
    uint8_t AL() const { return static_cast<uint8_t>(AX); }
    bool Carry() const { return (NumberOrFlags & pc::kCarryFlag) != 0; }
};

// INT n with n = low byte of NumberOrFlags; every register comes back into its variable (DS
// included: a service that returns a pointer in DS gives it to the caller) and the flags word
// into NumberOrFlags.
void CallInterrupt(pc::Machine& pc, RegisterBlock& registers);

// CALL FAR segment:offset (a driver entry point); NumberOrFlags is output only.
void CallFarProcedure(pc::Machine& pc, uint16_t segment, uint16_t offset, RegisterBlock& registers);

}  // namespace voxar::machine

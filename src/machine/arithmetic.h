#pragma once
// Arithmetic on addresses, sizes and bit fields is plain fixed-width unsigned C++ arithmetic
// (uint16_t / uint32_t, cast back after promotion): it wraps modulo 2^16 or 2^32 as the
// processor's does. The helpers here are the few whose machine rules plain C++ does not give:
// shift counts taken modulo 32 (as the 386 masks CL), and the divide that faults.
#include <cstdint>

#include "pc/faults.h"

namespace voxar::machine {

// a shifted by (n mod 32); a count of 16 or more empties a 16-bit value (the shift is done in a
// 32-bit register and the low half kept).
constexpr uint16_t ShiftLeft16(uint16_t a, uint16_t n) {
    const unsigned count = n & 31u;
    return count >= 16 ? uint16_t{0} : static_cast<uint16_t>(a << count);
}
constexpr uint16_t ShiftRight16(uint16_t a, uint16_t n) {
    const unsigned count = n & 31u;
    return count >= 16 ? uint16_t{0} : static_cast<uint16_t>(a >> count);
}
constexpr uint32_t ShiftLeft32(uint32_t a, uint16_t n) {
    return a << (n & 31u);
}
constexpr uint32_t ShiftRight32(uint32_t a, uint16_t n) {
    return a >> (n & 31u);
}

struct Quotient16 {
    uint16_t quotient = 0;
    uint16_t remainder = 0;
};

// DIV r/m16 of DX:AX: a zero divisor or a quotient of 65536 or more would raise the divide
// fault; here it is reported as kDivideOutOfRange and gives quotient 0, remainder 0.
Quotient16 DivU32By16(pc::Faults& faults, uint32_t a, uint16_t b);

}  // namespace voxar::machine

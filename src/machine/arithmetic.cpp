/*
 * Divides in 32 bits and checks before narrowing, so 0x10000 / 1 is reported instead of becoming
 * 0.
 */
#include "machine/arithmetic.h"

namespace voxar::machine {

Quotient16 DivU32By16(pc::Faults& faults, uint32_t a, uint16_t b) {
    if (b == 0 || a / b > 0xFFFF) {
        faults.report(pc::MachineError::kDivideOutOfRange);
        return {};
    }
    return {static_cast<uint16_t>(a / b), static_cast<uint16_t>(a % b)};
}

}  // namespace voxar::machine

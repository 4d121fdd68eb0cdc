#pragma once
// Faults found below the program go to one sink that the program installs (its run-time error
// report). The numbers below are the emulated machine's own; the program's DOS errors stay below
// 100.
#include <cstdint>
#include <functional>

namespace voxar::pc {

enum class MachineError : uint16_t {
    kMemoryOutOfRange = 200,  // an access outside physical memory
    kSegmentLimit = 201,      // a 32-bit offset above FFFFh before the limits were raised
    kRowCountZero = 202,      // a row operation asked for zero rows
    kDivideOutOfRange = 203,  // a division by zero or with a quotient that does not fit
    kNoRoutine = 204,         // an interrupt vector or far call that leads to no code
    kServiceMisuse = 205,     // a machine service called in a way it does not support
};

using ErrorSink = std::function<void(uint16_t error_number)>;

}  // namespace voxar::pc

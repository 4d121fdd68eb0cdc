#pragma once
// The run-length coding of picture pixel data.
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

// Decodes runs from sourceSegment:sourceOffset into destinationSegment:destinationOffset until
// the destination offset reaches end = destinationOffset + count (16-bit, compared unsigned).
// A control byte c below 80h is followed by one byte written c + 1 times; from 80h up it is
// followed by c - 7Fh bytes copied unchanged (1..128 either way). At least one run is decoded,
// and the last run is written whole even when it passes end. Both offsets wrap in their segments
// and come back advanced past what was read and written.
void UnpackRuns(pc::Machine& pc, uint16_t sourceSegment, uint16_t& sourceOffset,
                uint16_t destinationSegment, uint16_t& destinationOffset, uint16_t count);

}  // namespace voxar::machine

#pragma once
// The string instructions under the flat and far operations (REP MOVS / REP STOS of one element
// width over a range of linear memory). Internal to this library.
#include <cstdint>

#include "pc/memory.h"

namespace voxar::machine::detail {

// Copies count elements of width bytes (1, 2 or 4) from source to destination, lowest address
// first, as REP MOVS with the direction flag clear does: when the destination starts inside the
// source range, the leading elements repeat instead of moving. Both ranges must lie in memory
// (else one out-of-range fault and nothing is done).
void MoveAscending(pc::Memory& memory, uint32_t source, uint32_t destination, uint64_t count,
                   unsigned width);

// Stores the low width bytes of value count times from address upwards (REP STOS).
void StoreAscending(pc::Memory& memory, uint32_t address, uint32_t value, uint64_t count,
                    unsigned width);

// Whether [address, address + bytes) lies in physical memory; reports the fault when not.
bool CheckRange(pc::Memory& memory, uint64_t address, uint64_t bytes);

}  // namespace voxar::machine::detail

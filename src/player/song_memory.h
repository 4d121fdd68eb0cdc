#pragma once
// How the engine reaches a song: bytes and cells at 32-bit song addresses, and the bounds of the
// block that holds the song. `voxar` gives it one over the flat operations on its extended-memory
// block (addresses are FlatAddresses); `fmplay` one over its buffer in conventional memory
// (addresses are offsets into the buffer). The engine reads through it inside the timer
// interrupt, so a read must not allocate and must not pass time (memory accesses cost nothing).
#include <cstdint>

namespace voxar::player {

class SongMemory {
  public:
    virtual ~SongMemory() = default;

    // The byte at a song address.
    virtual uint8_t read8(uint32_t address) const = 0;
    // The four bytes from a song address, least significant first (one cell).
    virtual uint32_t read32(uint32_t address) const = 0;
    // Whether [address, address + count) lies wholly inside the song block. The engine reads
    // nothing that fails this test: such bytes read as 0.
    virtual bool holds(uint32_t address, uint32_t count) const = 0;
};

}  // namespace voxar::player

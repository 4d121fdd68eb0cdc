#pragma once
// The engine's view of the song in `voxar`: bytes and cells of the extended-memory block through
// the flat operations. The bounds are the block itself, SongAddress .. SongAddress +
// ExtendedBlockSize x 1024, read from the state at every test, so the view follows the block the
// memory manager allocated after the engine was made.
#include <cstdint>

#include "machine/memory_manager.h"
#include "pc/machine.h"
#include "player/song_memory.h"

namespace voxar::song {

class FlatSongMemory final : public player::SongMemory {
  public:
    FlatSongMemory(pc::Machine& pc, const machine::MemoryManagerState& block)
        : pc_(pc), block_(block) {}

    uint8_t read8(uint32_t address) const override;
    uint32_t read32(uint32_t address) const override;
    bool holds(uint32_t address, uint32_t count) const override;

  private:
    pc::Machine& pc_;
    const machine::MemoryManagerState& block_;
};

}  // namespace voxar::song

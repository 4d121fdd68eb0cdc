#pragma once
// The engine's view of the song buffer in conventional memory: addresses are buffer offsets and
// nothing outside the buffer is ever read.
#include <cstdint>

#include "pc/memory.h"
#include "player/song_memory.h"

namespace voxar::fmplay {

class BufferSongMemory final : public player::SongMemory {
  public:
    // The buffer is [base, base + size) of the machine's memory.
    BufferSongMemory(const pc::Memory& memory, uint32_t base, uint32_t size)
        : memory_(memory), base_(base), size_(size) {}

    uint8_t read8(uint32_t address) const override {
        return holds(address, 1) ? memory_.read8(base_ + address) : 0;
    }
    uint32_t read32(uint32_t address) const override {
        return holds(address, 4) ? memory_.read32(base_ + address) : 0;
    }
    bool holds(uint32_t address, uint32_t count) const override {
        return address <= size_ && count <= size_ - address;
    }

  private:
    const pc::Memory& memory_;
    uint32_t base_, size_;
};

}  // namespace voxar::fmplay

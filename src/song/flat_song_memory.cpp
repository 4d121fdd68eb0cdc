#include "song/flat_song_memory.h"

#include "machine/flat_memory.h"

namespace voxar::song {

uint8_t FlatSongMemory::read8(uint32_t address) const {
    return static_cast<uint8_t>(machine::FlatReadByte(pc_, address));
}

uint32_t FlatSongMemory::read32(uint32_t address) const {
    return machine::FlatReadDword(pc_, address);
}

bool FlatSongMemory::holds(uint32_t address, uint32_t count) const {
    // In 64 bits: a block at the top of the address space, or a count past its end, never wraps.
    const uint64_t begin = block_.SongAddress;
    const uint64_t end = begin + uint64_t{block_.ExtendedBlockSize} * 1024;
    return address >= begin && uint64_t{address} + count <= end;
}

}  // namespace voxar::song

// The engine's view of the song in voxar: the block's bytes through the flat operations, and
// nothing past the block's end or before its start.
#include <gtest/gtest.h>

#include "machine/flat_memory.h"
#include "pc/pc.h"
#include "song/flat_song_memory.h"

namespace voxar::song {
namespace {

struct FlatSongMemoryFixture : ::testing::Test {
    FlatSongMemoryFixture() {
        pc.cpu().load_flat_segment_limits();
        block.SongAddress = pc::Memory::kExtendedBase + 0x1000;
        block.ExtendedBlockSize = 80;  // KB
    }
    pc::Pc pc;
    machine::MemoryManagerState block;
    FlatSongMemory memory{pc, block};
};

TEST_F(FlatSongMemoryFixture, ReadsTheBlocksBytesAndCellsLeastSignificantFirst) {
    const uint32_t at = block.SongAddress + 16660 + 8;
    machine::FlatWriteDword(pc, at, 0x0C0F014A);
    EXPECT_EQ(memory.read8(at), 0x4A);
    EXPECT_EQ(memory.read8(at + 3), 0x0C);
    EXPECT_EQ(memory.read32(at), 0x0C0F014Au);
    // Reading passes no time: the engine reads inside the timer interrupt.
    const pc::Tick before = pc.now();
    memory.read32(at);
    EXPECT_EQ(pc.now(), before);
}

TEST_F(FlatSongMemoryFixture, HoldsExactlyTheExtendedMemoryBlock) {
    const uint32_t begin = block.SongAddress;
    const uint32_t end = begin + 80 * 1024;
    struct Case {
        uint32_t address, count;
        bool held;
    };
    const Case cases[] = {
        {begin, 1, true},
        {begin, 80 * 1024, true},
        {end - 4, 4, true},
        {end - 3, 4, false},
        {end, 1, false},
        {begin - 1, 1, false},
        {begin - 1, 2, false},
        {0xFFFFFFFC, 8, false},
        {end - 1, 0xFFFFFFFF, false},
        {begin + 16660, 256, true},
        {0, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memory.holds(c.address, c.count), c.held)
            << std::hex << c.address << " + " << c.count;
    // The bounds follow the block the memory manager gives later.
    block.ExtendedBlockSize = 160;
    EXPECT_TRUE(memory.holds(end, 1));
}

}  // namespace
}  // namespace voxar::song

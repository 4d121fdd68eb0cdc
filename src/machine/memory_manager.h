#pragma once
// The extended-memory manager: at start-up it checks the processor, takes all free extended
// memory but 64 KB from the XMS driver as one locked block and switches to flat real mode; at
// the quit it gives the block back.
#include <cstdint>

#include "machine/flat_memory.h"
#include "machine/text_dialog.h"
#include "pc/machine.h"

namespace voxar::machine {

// The song area begins the block; the pattern area follows the song area's 16660 bytes.
inline constexpr uint32_t kPatternAreaOffset = 0x4114;

// Held by the program's state and passed by reference.
struct MemoryManagerState {
    pc::FarPointer XmsEntryPoint;  // from multiplex function 4310h
    uint16_t XmsHandle = 0;
    uint16_t ExtendedBlockSize = 0;      // KB: the driver's total free less 64
    FlatAddress ExtendedBlockBase = 0;   // from the lock
    FlatAddress SongAddress = 0;         // = ExtendedBlockBase
    FlatAddress PatternAreaAddress = 0;  // = ExtendedBlockBase + kPatternAreaOffset
};

// Runs once, in text mode, before any song data exists. Prints the banner; ends the program
// (exit code 1) with a three-line message when the processor already runs in virtual-86 mode;
// prints the real-mode line and waits 101 retraces so it can be read; then finds the XMS
// driver, allocates and locks the block and enters flat real mode. Without a driver, with less
// than 80 KB left after keeping 64 KB back, or when the allocation is refused, it shows the
// dialog and ends the program with exit code 1 whatever the answer.
void StartFlatMemory(pc::Machine& pc, MemoryManagerState& state,
                     const MessageDialogHandler& dialog);

// At the quit: unlocks and frees the block (results not checked). The limits stay at 4 GB.
void StopFlatMemory(pc::Machine& pc, const MemoryManagerState& state);

}  // namespace voxar::machine

#include "machine/memory_manager.h"

#include "machine/dos_text.h"
#include "machine/flat_mode.h"
#include "machine/interrupt_call.h"
#include "machine/retrace.h"

namespace voxar::machine {

namespace {

constexpr uint8_t kMultiplexInterrupt = 0x2F;
constexpr uint16_t kXmsInstalledCheck = 0x4300;
constexpr uint8_t kXmsInstalled = 0x80;
constexpr uint16_t kXmsEntryPoint = 0x4310;

// XMS driver functions, in AH.
constexpr uint8_t kQueryFreeExtended = 0x08;
constexpr uint8_t kAllocate = 0x09;
constexpr uint8_t kFree = 0x0A;
constexpr uint8_t kLock = 0x0C;
constexpr uint8_t kUnlock = 0x0D;

constexpr uint16_t kKeptBackKb = 64;
constexpr uint16_t kLeastBlockKb = 80;
constexpr int kReadingPauseRetraces = 101;  // about 1.4 s at 70 Hz
constexpr uint8_t kFailureExitCode = 1;

constexpr std::string_view kBanner = "Morvane 32 bits memory manager by [ZEPHYRINE].";
constexpr std::string_view kVirtual86Lines[] = {
    "Sorry but your CPU is allready in protected mode (Virtual 86), kill all memory",
    "manager like EMM386, QEMM386, WINDOWS/3 (what ?) and use only an XMS driver",
    "like HIMEM.SYS.",
};
constexpr std::string_view kRealModeLine =
    "CPU found in REAL mode. Initialising REAL FLAT MODE memory manager.";
constexpr std::string_view kFailureTitle = "PICTA 4.0";
constexpr std::string_view kFailureMessage =
    "YOU NEED 80 KO OF XMS  MEMORY TO RUN THIS    PROGRAM !";

RegisterBlock CallXms(pc::Machine& pc, const MemoryManagerState& state, uint8_t function,
                      uint16_t dx) {
    RegisterBlock r;
    r.AX = static_cast<uint16_t>(function << 8);
    r.DX = dx;
    CallFarProcedure(pc, state.XmsEntryPoint.segment, state.XmsEntryPoint.offset, r);
    return r;
}

// Finds the driver, allocates and locks the block; false when any step fails (nothing is then
// left allocated).
bool AllocateBlock(pc::Machine& pc, MemoryManagerState& state) {
    RegisterBlock r;
    r.AX = kXmsInstalledCheck;
    r.NumberOrFlags = kMultiplexInterrupt;
    CallInterrupt(pc, r);
    if (r.AL() != kXmsInstalled) return false;

    r = {};
    r.AX = kXmsEntryPoint;
    r.NumberOrFlags = kMultiplexInterrupt;
    CallInterrupt(pc, r);
    state.XmsEntryPoint = {r.ES, r.BX};

    const uint16_t total_free_kb = CallXms(pc, state, kQueryFreeExtended, 0).DX;
    state.ExtendedBlockSize = static_cast<uint16_t>(total_free_kb - kKeptBackKb);
    // Compared as the amounts they are: a signed comparison of the difference would turn away
    // every machine with more than 32 MB free.
    if (total_free_kb < kKeptBackKb + kLeastBlockKb) return false;

    r = CallXms(pc, state, kAllocate, state.ExtendedBlockSize);
    if (r.AX != 1) return false;
    state.XmsHandle = r.DX;

    // No A20 request is made and the lock's result is not checked: the block is used as the
    // driver leaves it.
    r = CallXms(pc, state, kLock, state.XmsHandle);
    state.ExtendedBlockBase = static_cast<FlatAddress>(r.DX) << 16 | r.BX;
    state.SongAddress = state.ExtendedBlockBase;
    state.PatternAreaAddress = state.ExtendedBlockBase + kPatternAreaOffset;
    return true;
}

}  // namespace

void StartFlatMemory(pc::Machine& pc, MemoryManagerState& state,
                     const MessageDialogHandler& dialog) {
    PrintLine(pc, "");
    PrintLine(pc, kBanner);
    PrintLine(pc, "");

    if (QueryCpuMode(pc) == 1) {
        for (std::string_view line : kVirtual86Lines)
            PrintLine(pc, line);
        EndProgram(pc, kFailureExitCode);
        return;
    }

    PrintLine(pc, kRealModeLine);
    for (int i = 0; i < kReadingPauseRetraces; ++i)
        WaitRetraceEnd(pc);

    if (!AllocateBlock(pc, state)) {
        // Either answer ends the program.
        dialog(kFailureTitle, kFailureMessage);
        EndProgram(pc, kFailureExitCode);
        return;
    }
    EnterFlatMode(pc);
}

void StopFlatMemory(pc::Machine& pc, const MemoryManagerState& state) {
    CallXms(pc, state, kUnlock, state.XmsHandle);
    CallXms(pc, state, kFree, state.XmsHandle);
}

}  // namespace voxar::machine

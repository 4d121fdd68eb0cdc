#pragma once
// The DOS calls of the player (interrupt 21h through the CPU interface), with their strings
// placed in the program's data segment.
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/machine.h"

namespace voxar::fmplay {

// The handle, or nothing when DOS refuses the open. Read-only access.
std::optional<uint16_t> DosOpenForReading(pc::Machine& machine, std::string_view name);
// Reads up to `count` bytes to the linear address `at`, in pieces that stay inside one segment.
// The bytes read (fewer at the end of the file), or nothing when a read fails.
std::optional<uint32_t> DosReadTo(pc::Machine& machine, uint16_t handle, uint32_t at,
                                  uint32_t count);
void DosClose(pc::Machine& machine, uint16_t handle);
// The text and CR LF on standard error (handle 2).
void DosWriteError(pc::Machine& machine, std::string_view text);
// Function 4Ch: does not return.
[[noreturn]] void DosTerminate(pc::Machine& machine, uint8_t exit_code);

}  // namespace voxar::fmplay

#pragma once
// Every file of the program is read and written through these five routines, which call the DOS
// file-handle functions (interrupt 21h) with byte counts and segment:offset places chosen by the
// caller. A failure (carry set) raises error 53 through the state's ReportError, leaves the
// routine's defined failure value behind and returns normally: the caller carries on.
#include <cstdint>
#include <string_view>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::ui {

// The handle of a failed open (-1).
inline constexpr uint16_t kNoFileHandle = 0xFFFF;

// Opens name (a DOS path, at most 200 characters are passed) for reading and writing with sharing
// mode deny none (3D42h), creating it empty (3C00h) when it does not exist. Failure: handle -1.
void FileOpen(pc::Machine& pc, state::AppState& state, std::string_view name, uint16_t& handle);

// For the loaders: opens name for reading only (3D00h), so that a read-only file loads and a
// missing one is never created. Failure: handle -1.
void FileOpenForReading(pc::Machine& pc, state::AppState& state, std::string_view name,
                        uint16_t& handle);

// For the saves: creates name empty, or empties it (3C00h). Failure: handle -1.
void FileCreate(pc::Machine& pc, state::AppState& state, std::string_view name, uint16_t& handle);

// 3Eh. Failure: handle -1.
void FileClose(pc::Machine& pc, state::AppState& state, uint16_t& handle);

// 3Fh: reads up to count bytes into segment:offset. A read at or past the end is no failure, and
// the bytes that received nothing keep their old contents; count is left as asked, not as read.
// Failure: count 0.
void FileRead(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t segment,
              uint16_t offset, uint16_t& count);

// FileRead that also tells how many bytes arrived (got): fewer than count at the end of the file.
// Failure: count and got 0.
void FileReadCounted(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t segment,
                     uint16_t offset, uint16_t& count, uint16_t& got);

// 40h: writes count bytes from segment:offset; count becomes what DOS wrote, fewer than asked
// when the disk is full (DOS reports that as success). Failure: count 0.
void FileWrite(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t segment,
               uint16_t offset, uint16_t& count);

// 4200h: moves to position bytes from the start of the file; past the end is allowed.
// Failure: position 0.
void FileSeek(pc::Machine& pc, state::AppState& state, uint16_t handle, uint32_t& position);

}  // namespace voxar::ui

#pragma once
// Moving file bytes through the transfer buffer (the scratch buffer at BackBufferSegment:0): the
// DOS file routines work in conventional memory, the song lives in extended memory. Reads zero
// the buffer first, so that bytes a short file does not have arrive as zeros, never as what the
// buffer held before; each call says how much really came or went.
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/flat_memory.h"
#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::files {

// Bytes moved per DOS call: half the 64 KB buffer, a whole number of patterns of any width.
inline constexpr uint16_t kTransferPiece = 0x8000;

// The bytes of the transfer buffer at `offset` as text, and text put there.
std::string BufferText(pc::Machine& pc, const state::AppState& state, uint16_t offset,
                       uint16_t count);
void PutBufferText(pc::Machine& pc, const state::AppState& state, uint16_t offset,
                   std::string_view text);

// Reads count bytes (at most 65535) into the transfer buffer at `offset`; the number that came.
uint16_t ReadToBuffer(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t offset,
                      uint16_t count);
// Writes count bytes from the transfer buffer at `offset`; false when DOS wrote fewer.
bool WriteFromBuffer(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t offset,
                     uint16_t count);

// count bytes of the file into extended memory at `to`, piece by piece; what the file does not
// have is written as zeros. The number of bytes that came from the file.
uint32_t ReadToFlat(pc::Machine& pc, state::AppState& state, uint16_t handle,
                    machine::FlatAddress to, uint32_t count);
// count bytes of extended memory at `from` into the file; false at the first short write.
bool WriteFromFlat(pc::Machine& pc, state::AppState& state, uint16_t handle,
                   machine::FlatAddress from, uint32_t count);

}  // namespace voxar::files

/*
 * Carries bytes between DOS files, the transfer buffer and extended memory. The flat transfers cut
 * their work into pieces and pass each through the buffer from offset 0, so they overwrite what a
 * caller left there. The handle's file position links one call to the next.
 */
#include "files/transfer.h"

#include <algorithm>

#include "machine/far_memory.h"
#include "ui/dos_file.h"

namespace voxar::files {

std::string BufferText(pc::Machine& pc, const state::AppState& state, uint16_t offset,
                       uint16_t count) {
    std::string text;
    for (uint16_t i = 0; i < count; ++i)
        text.push_back(static_cast<char>(
            machine::FarReadByte(pc, state.BackBufferSegment, static_cast<uint16_t>(offset + i))));
    return text;
}

void PutBufferText(pc::Machine& pc, const state::AppState& state, uint16_t offset,
                   std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        machine::FarWriteByte(pc, state.BackBufferSegment, static_cast<uint16_t>(offset + i),
                              static_cast<uint8_t>(text[i]));
}

uint16_t ReadToBuffer(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t offset,
                      uint16_t count) {
    // Clears just the range to be read: bytes before `offset` survive, which lets a header be read
    // in parts.
    machine::FarFillBytes(pc, state.BackBufferSegment, offset, 0, count);
    uint16_t asked = count, got = 0;
    ui::FileReadCounted(pc, state, handle, state.BackBufferSegment, offset, asked, got);
    return got;
}

bool WriteFromBuffer(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t offset,
                     uint16_t count) {
    // Goes in as the number wanted and comes back as the number written.
    uint16_t written = count;
    ui::FileWrite(pc, state, handle, state.BackBufferSegment, offset, written);
    return written == count;
}

uint32_t ReadToFlat(pc::Machine& pc, state::AppState& state, uint16_t handle,
                    machine::FlatAddress to, uint32_t count) {
    uint32_t came = 0;
    bool ended = false;
    // With 100000 bytes wanted and 40000 left in the file, the pieces bring 32768 and 7232 bytes;
    // the second is short, so the last two, 32768 and 1696, are only zeroed, and 40000 is
    // returned.
    for (uint32_t done = 0; done < count;) {
        const auto piece = static_cast<uint16_t>(std::min<uint32_t>(kTransferPiece, count - done));
        if (ended) {
            // The file has ended: the rest is zeros, without asking DOS again.
            machine::FlatFillDwords(pc, to + done, 0, piece / 4);
            // The up to three bytes that the dword fill leaves over.
            for (uint32_t i = piece & ~3u; i < piece; ++i)
                machine::FlatWriteByte(pc, to + done + i, 0);
        } else {
            const uint16_t got = ReadToBuffer(pc, state, handle, 0, piece);
            // The whole piece is copied even after a short read, as the buffer behind the bytes
            // that came is already zero.
            machine::FlatCopyBytes(pc, state.BackBufferAddress, to + done, piece);
            came += got;
            ended = got < piece;
        }
        done += piece;
    }
    return came;
}

bool WriteFromFlat(pc::Machine& pc, state::AppState& state, uint16_t handle,
                   machine::FlatAddress from, uint32_t count) {
    for (uint32_t done = 0; done < count;) {
        const auto piece = static_cast<uint16_t>(std::min<uint32_t>(kTransferPiece, count - done));
        machine::FlatCopyBytes(pc, from + done, state.BackBufferAddress, piece);
        if (!WriteFromBuffer(pc, state, handle, 0, piece)) return false;
        done += piece;
    }
    return true;
}

}  // namespace voxar::files

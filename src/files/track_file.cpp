/*
 * Copies one track of one pattern between the song and a file image in the transfer buffer. Saving
 * lays header, cells and trailer end to end there and writes them with one call. Loading brings in
 * header and cells, closes the file, and changes the song only after the checks. Nothing else may
 * write to that part of the buffer between filling it and using it.
 */
#include "files/track_file.h"

#include "files/file_frame.h"
#include "files/file_messages.h"
#include "files/save_file.h"
#include "files/transfer.h"
#include "machine/far_memory.h"
#include "song/song_model.h"
#include "ui/dos_file.h"

namespace voxar::files {

namespace {

constexpr auto kCellsSize = static_cast<uint16_t>(song::kRows * song::kCellSize);
// Right behind the last cell: 50 + 64 x 4 = 306.
constexpr auto kTrailerAt = static_cast<uint16_t>(kHeaderSize + kCellsSize);
constexpr uint16_t kCheckedHeader = 6;  // "VOXR" and two blanks

// A mark of 773 means pattern 3, track 5, as 3 x 256 + 5 = 773.
uint32_t MarkedPattern(const state::AppState& state) {
    return state.TrackClipboard / 256u;
}
uint32_t MarkedTrack(const state::AppState& state) {
    return state.TrackClipboard % 256u;
}

// The cells go through the song model's guarded accessors, one row after the other, between the
// song and the transfer buffer at `offset`.
void GatherTrack(pc::Machine& pc, const state::AppState& state, uint16_t offset) {
    for (uint32_t row = 0; row < song::kRows; ++row) {
        const song::Cell c =
            song::ReadCell(pc, state, MarkedPattern(state), row, MarkedTrack(state));
        // Behind the 50-byte header row 0 starts at 50 and row 63 at 302.
        const auto at = static_cast<uint16_t>(offset + row * song::kCellSize);
        // This is the byte order in the file; ScatterTrack has to take the bytes back in the same
        // order.
        const uint8_t bytes[] = {c.note, c.instrument, c.command, c.parameter};
        for (uint16_t i = 0; i < song::kCellSize; ++i)
            machine::FarWriteByte(pc, state.BackBufferSegment, static_cast<uint16_t>(at + i),
                                  bytes[i]);
    }
}

void ScatterTrack(pc::Machine& pc, const state::AppState& state, uint16_t offset) {
    for (uint32_t row = 0; row < song::kRows; ++row) {
        const auto at = static_cast<uint16_t>(offset + row * song::kCellSize);
        auto byte = [&](uint16_t i) {
            return static_cast<uint8_t>(
                machine::FarReadByte(pc, state.BackBufferSegment, static_cast<uint16_t>(at + i)));
        };
        song::WriteCell(pc, state, MarkedPattern(state), row, MarkedTrack(state),
                        {byte(0), byte(1), byte(2), byte(3)});
    }
}

}  // namespace

// The mark is not checked against the song here, unlike in LoadTrackFile.
void SaveTrackFile(pc::Machine& pc, state::AppState& state, std::string_view name) {
    PutBufferText(pc, state, 0, BlankHeader(kTrackMagic));
    GatherTrack(pc, state, kHeaderSize);
    PutBufferText(pc, state, kTrailerAt, kFileTrailer);
    const auto size = static_cast<uint16_t>(kTrailerAt + kFileTrailer.size());
    SaveFile(pc, state, name, kTrackSave,
             [&](uint16_t handle) { return WriteFromBuffer(pc, state, handle, 0, size); });
}

void LoadTrackFile(pc::Machine& pc, state::AppState& state, std::string_view name) {
    // After NUM PATT was lowered the mark can name a pattern the song no longer has.
    if (MarkedPattern(state) >= static_cast<uint16_t>(state.PatternCount) ||
        MarkedTrack(state) >= static_cast<uint16_t>(state.TrackCount)) {
        state.StatusMessage = kTrackNotInSong;
        return;
    }
    uint16_t handle = ui::kNoFileHandle;
    ui::FileOpenForReading(pc, state, name, handle);
    if (handle == ui::kNoFileHandle) return;  // the error report has spoken
    // The trailer is not asked for, so a file that ends right after its cells still loads.
    const auto wanted = static_cast<uint16_t>(kHeaderSize + kCellsSize);
    const bool whole = ReadToBuffer(pc, state, handle, 0, wanted) == wanted;
    // Closed before the checks, so that the refusal below needs no close of its own; the bytes
    // stay in the buffer.
    ui::FileClose(pc, state, handle);
    const std::string magic = BlankHeader(kTrackMagic).substr(0, kCheckedHeader);
    if (!whole || BufferText(pc, state, 0, kCheckedHeader) != magic) {
        state.StatusMessage = kNotOurFormat;
        return;
    }
    ScatterTrack(pc, state, kHeaderSize);
}

}  // namespace voxar::files

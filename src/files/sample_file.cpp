/*
 * Moves one instrument record between the song and a file of its own, using the transfer buffer as
 * the staging place in both directions. Saving assembles header, record and trailer there and
 * writes them in one go. Loading reads header and record back and touches the song only after both
 * have proved complete and the header matches.
 */
#include "files/sample_file.h"

#include "files/file_frame.h"
#include "files/file_messages.h"
#include "files/save_file.h"
#include "files/transfer.h"
#include "machine/flat_memory.h"
#include "song/song_model.h"
#include "ui/dos_file.h"

namespace voxar::files {

namespace {

constexpr auto kRecordSize = static_cast<uint16_t>(song::kInstrumentRecordSize);
constexpr auto kTrailerAt = static_cast<uint16_t>(kHeaderSize + kRecordSize);

machine::FlatAddress CurrentRecord(const state::AppState& state) {
    return song::InstrumentRecordAddress(state, static_cast<uint16_t>(state.CurrentInstrument));
}

}  // namespace

void SaveSampleFile(pc::Machine& pc, state::AppState& state, std::string_view name) {
    // Instrument 0 or below has no record to save, so no file is created.
    if (state.CurrentInstrument <= 0) return;
    // The whole file in the transfer buffer, written at once.
    PutBufferText(pc, state, 0, BlankHeader(kSampleMagic));
    machine::FlatCopyBytes(pc, CurrentRecord(state), state.BackBufferAddress + kHeaderSize,
                           kRecordSize);
    PutBufferText(pc, state, kTrailerAt, kFileTrailer);
    const auto size = static_cast<uint16_t>(kTrailerAt + kFileTrailer.size());
    SaveFile(pc, state, name, kSampleSave,
             [&](uint16_t handle) { return WriteFromBuffer(pc, state, handle, 0, size); });
}

void LoadSampleFile(pc::Machine& pc, state::AppState& state, std::string_view name) {
    if (state.CurrentInstrument <= 0) return;
    uint16_t handle = ui::kNoFileHandle;
    ui::FileOpenForReading(pc, state, name, handle);
    if (handle == ui::kNoFileHandle) return;  // the error report has spoken
    // Header and record together: a file shorter than both is refused like a wrong header.
    const auto wanted = static_cast<uint16_t>(kHeaderSize + kRecordSize);
    // The trailer is neither read nor checked, so a file lacking it still loads.
    const bool whole = ReadToBuffer(pc, state, handle, 0, wanted) == wanted;
    ui::FileClose(pc, state, handle);
    if (!whole || BufferText(pc, state, 0, kHeaderSize) != BlankHeader(kSampleMagic)) {
        state.StatusMessage = kNotOurSampleFormat;
        return;
    }
    // Copied last, so a refused file leaves the current instrument as it was.
    machine::FlatCopyBytes(pc, state.BackBufferAddress + kHeaderSize, CurrentRecord(state),
                           kRecordSize);
}

}  // namespace voxar::files

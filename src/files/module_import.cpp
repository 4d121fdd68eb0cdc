/*
 * Reads a module strictly from front to back: the 1084-byte header first, then the pattern cells
 * that follow it. ImportModule copies the header out of the transfer buffer, lets the signature
 * decide whether to go on, and only then fills in names, order list and counts. The order list
 * fixes how many patterns are converted, so it is settled before the first cell is read.
 * ByteReader serves both stages and remembers whether the file ran out, which decides the closing
 * status message.
 */
#include "files/module_import.h"

#include <algorithm>
#include <string>

#include "files/file_messages.h"
#include "files/module_cells.h"
#include "files/transfer.h"
#include "machine/far_memory.h"
#include "machine/flat_memory.h"
#include "machine/rectangles.h"
#include "song/song_model.h"
#include "ui/dos_file.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::files {

namespace {

namespace layout = ui::layout;

// Offsets in the module.
constexpr uint16_t kTitle = 0;
// The header's parts lie end to end: 20 + 31 x 30 = 950 is the length byte, 952 + 128 = 1080 the
// signature, and 4 more bytes give 1084, where the first pattern begins.
constexpr uint16_t kSampleHeaders = 20;
constexpr uint16_t kSampleHeaderSize = 30;
constexpr uint16_t kSamples = 31;
constexpr uint16_t kLengthByte = 950;
constexpr uint16_t kRestartByte = 951;
constexpr uint16_t kOrderBytes = 952;
constexpr uint16_t kOrderEntries = 128;
constexpr uint16_t kSignature = 1080;
constexpr uint16_t kModuleHeaderSize = 1084;
// The import's own pattern limit: 64 KB of pattern data.
constexpr uint32_t kImportPatternBytes = 65536;
// 428Fh is 17039; the PIT clock of about 1193182 Hz divided by it gives the 70 Hz tick that
// ConvertEffect assumes when it scales speeds by 7 / 5.
constexpr uint16_t kImportedDivisor = 0x428F;
constexpr int16_t kAdLib = 2;

// Reads the file one byte per DOS call into the transfer buffer; once the file has ended, every
// further byte is 0 without asking DOS again.
class ByteReader {
  public:
    ByteReader(pc::Machine& pc, state::AppState& state, uint16_t handle)
        : pc_(pc), state_(state), handle_(handle) {}
    // The offset is a place in the transfer buffer, not in the file: the file position advances by
    // itself with each DOS read, so calls must come in file order.
    uint8_t next(uint16_t offset) {
        if (ended_) {
            machine::FarWriteByte(pc_, state_.BackBufferSegment, offset, 0);
            return 0;
        }
        ended_ = ReadToBuffer(pc_, state_, handle_, offset, 1) == 0;
        return static_cast<uint8_t>(machine::FarReadByte(pc_, state_.BackBufferSegment, offset));
    }
    bool ended() const { return ended_; }

  private:
    pc::Machine& pc_;
    state::AppState& state_;
    uint16_t handle_;
    bool ended_ = false;
};

void ClearAndDraw(pc::Machine& pc, layout::Rect clear, layout::Point at, int scale,
                  const std::string& text) {
    machine::FillRect(pc, state::segments::kScreen,
                      static_cast<uint16_t>(clear.top * 320 + clear.left),
                      static_cast<uint16_t>(clear.width()), static_cast<uint16_t>(clear.height()),
                      320, layout::colour::kBackground);
    ui::DrawText(pc, text, static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y),
                 layout::colour::kText, static_cast<uint16_t>(scale), state::segments::kScreen);
}

// A 20-byte name on the NAME line, its zero bytes skipped.
void ShowName(pc::Machine& pc, const std::string& header, uint16_t at) {
    std::string text;
    for (uint16_t i = 0; i < song::kSongNameLength; ++i)
        if (header[at + i] != 0) text.push_back(header[at + i]);
    ClearAndDraw(pc, layout::kNameClear, layout::kNameText, layout::kNameScale, text);
}

void CopyName(pc::Machine& pc, const std::string& header, uint16_t from, machine::FlatAddress to) {
    for (uint16_t i = 0; i < song::kSongNameLength; ++i)
        machine::FlatWriteByte(pc, to + i, static_cast<uint8_t>(header[from + i]));
}

}  // namespace

ModuleImport ImportModule(pc::Machine& pc, state::AppState& state, std::string_view name) {
    uint16_t handle = ui::kNoFileHandle;
    ui::FileOpenForReading(pc, state, name, handle);
    if (handle == ui::kNoFileHandle) return ModuleImport::kNotOpened;

    ByteReader reader(pc, state, handle);
    for (uint16_t i = 0; i < kModuleHeaderSize; ++i)
        reader.next(i);
    // A copy, because the cell reads below reuse buffer offsets 0..3 and would overwrite the start
    // of the header.
    const std::string header = BufferText(pc, state, 0, kModuleHeaderSize);
    const uint32_t tracks = ModuleTrackCount(std::string_view(header).substr(kSignature, 4));
    // The song model holds 32 tracks; a signature ending in CH can say up to 99.
    if (tracks == 0 || tracks > song::kMaxTracks) {
        ui::FileClose(pc, state, handle);
        state.StatusMessage = kNotAModuleMessage;
        return ModuleImport::kNotAModule;
    }

    CopyName(pc, header, kTitle, state.Memory.SongAddress + song::kSongNameOffset);
    for (uint16_t k = 0; k < kSamples; ++k) {
        const auto at = static_cast<uint16_t>(kSampleHeaders + kSampleHeaderSize * k);
        // Cells number samples from 1 and ConvertModuleCell keeps that number, so sample header 0
        // belongs to instrument 1.
        CopyName(pc, header, at, song::InstrumentRecordAddress(state, k + 1u));
        ShowName(pc, header, at);
    }
    // A length byte of 0 or above 128 is taken as the nearest length the order list holds.
    const uint32_t length =
        std::clamp<uint32_t>(static_cast<uint8_t>(header[kLengthByte]), 1, kOrderEntries);
    const uint32_t restart = static_cast<uint8_t>(header[kRestartByte]);

    state.TrackCount = static_cast<int16_t>(tracks);
    ShowName(pc, header, kTitle);
    // 64 KB of pattern data at most, and never more than the block holds.
    const int16_t max_patterns = static_cast<int16_t>(
        std::min<uint32_t>(kImportPatternBytes / (tracks * song::kRows * song::kCellSize),
                           static_cast<uint32_t>(song::PatternsThatFit(state, tracks))));
    state.MaxPatterns = max_patterns;
    uint32_t highest = 0;
    // Goes through all 128 entries, not just the first `length`: a pattern named only beyond the
    // song's end still counts towards the highest and is converted too.
    for (uint16_t position = 0; position < kOrderEntries; ++position) {
        uint32_t entry = static_cast<uint8_t>(header[kOrderBytes + position]);
        // An entry past the limit becomes the last allowed pattern: with max_patterns 64, entry
        // 200 is stored as 63.
        if (entry + 1 > static_cast<uint32_t>(max_patterns)) entry = max_patterns - 1u;
        machine::FlatWriteByte(pc, song::OrderEntryAddress(state, position), entry);
        highest = std::max(highest, entry);
    }
    const uint32_t patterns = std::min<uint32_t>(highest + 1, max_patterns);
    state.PatternCount = static_cast<int16_t>(patterns);

    for (uint32_t p = 0; p < patterns; ++p) {
        ClearAndDraw(pc, layout::kStatusClear, layout::kStatusText, 1,
                     "CONVERTING PATTERN: " + std::to_string(p));
        for (uint32_t row = 0; row < song::kRows; ++row) {
            for (uint32_t t = 0; t < tracks; ++t) {
                // Separate declarators are evaluated left to right, which keeps the four bytes in
                // file order; as arguments of one call the reads could happen in any order.
                const uint8_t b0 = reader.next(0), b1 = reader.next(1), b2 = reader.next(2),
                              b3 = reader.next(3);
                song::WriteCell(pc, state, p, row, t, ConvertModuleCell(b0, b1, b2, b3));
            }
        }
    }
    // Set only when a read found nothing, so a file that stops exactly after its last cell does
    // not count as short.
    const bool cut_short = reader.ended();
    ui::FileClose(pc, state, handle);

    state.OutputDevice = kAdLib;
    state.TimerDivisor = kImportedDivisor;
    state.SongLength = static_cast<int16_t>(length);
    // With length 10, restart 9 is kept while 10 and above become 0. The clamp above keeps length
    // at 1 or more, so length - 1 cannot wrap.
    state.RestartPosition = static_cast<int16_t>(restart > length - 1 ? 0 : restart);
    state.CurrentPosition = 0;
    state.FmVoices = static_cast<int16_t>(tracks);
    state.CurrentInstrument = 0;
    // So that a save keeps the 31 names.
    state.InstrumentCount = kSamples;
    if (cut_short) state.StatusMessage = kFileTooShort;
    return ModuleImport::kImported;
}

}  // namespace voxar::files

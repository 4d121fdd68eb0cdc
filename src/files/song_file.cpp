/*
 * Turns song files into the song in extended memory and the state's song variables, and back. A
 * full load tells the kind by the first bytes, checks the header in the transfer buffer, reads the
 * song area and then the patterns to their places, closes the file and sets the variables. Reads
 * only run forward, so each one starts where the last stopped. All steps share one transfer
 * buffer, so whatever is needed from the header must be taken out before the body is read.
 */
#include "files/song_file.h"

#include <algorithm>
#include <string>

#include "files/file_messages.h"
#include "files/hex_fields.h"
#include "files/save_file.h"
#include "files/transfer.h"
#include "machine/far_memory.h"
#include "machine/flat_memory.h"
#include "song/song_model.h"
#include "ui/dos_file.h"

namespace voxar::files {

namespace {

constexpr uint32_t kSongAreaHead = 276;  // name and order list, before the instrument records
// The 256-byte order list and 64 records of 64 bytes: 256 + 4096 = 4352. The name is left out
// because this kind carries it in its header.
constexpr uint32_t kBinarySongAreaBytes = 4352;  // song area offsets 20..4371
constexpr uint16_t kBinaryInstruments = 64;
constexpr uint16_t kBinaryHeaderSize = 53;
constexpr int16_t kAdLib = 2;

// `at` must lie within the header, or substr throws; so fields are read only once the full header
// has arrived.
uint32_t Field(const std::string& header, size_t at, size_t width) {
    return ReadHexField(std::string_view(header).substr(at, width));
}

uint32_t SongAreaBytes(uint32_t instruments) {
    return kSongAreaHead + song::kInstrumentRecordSize * instruments;
}

// One track of one pattern takes 64 x 4 = 256 bytes, so 4 tracks and 10 patterns take 10240.
uint32_t PatternBytes(uint32_t tracks, uint32_t patterns) {
    return tracks * patterns * song::kRows * song::kCellSize;
}

// The text header's fields (each two-digit field read with the blank behind it).
struct TextHeader {
    // Tracks, patterns and length are held here as real counts; the file stores them less one, so
    // that two hex digits reach 256. The other four are as stored.
    uint32_t tracks, reserved, patterns, length, instruments, restart, divisor;
};
// The offsets must match the order in which SaveSong writes the fields. A stored 03 for the tracks
// gives 4. The file length at offset 33 is not taken.
TextHeader ParseTextHeader(const std::string& h) {
    return {Field(h, 10, 3) + 1, Field(h, 13, 3), Field(h, 16, 3) + 1, Field(h, 19, 3) + 1,
            Field(h, 22, 3),     Field(h, 25, 3), Field(h, 28, 5)};
}

// Reads the text header after its magic; false (the format message given) when it is cut short.
bool ReadTextHeader(pc::Machine& pc, state::AppState& state, uint16_t handle, std::string& header) {
    const uint16_t rest = kHeaderSize - static_cast<uint16_t>(kTextMagic.size());
    if (ReadToBuffer(pc, state, handle, static_cast<uint16_t>(kTextMagic.size()), rest) < rest)
        return false;
    // Taken from offset 0: the caller's magic is still there, because the read cleared only the
    // bytes it was about to fill.
    header = BufferText(pc, state, 0, kHeaderSize);
    return true;
}

// Has to come before the song is touched, so that a refused file leaves it as it was.
void Refuse(pc::Machine& pc, state::AppState& state, uint16_t& handle) {
    state.StatusMessage = kNotOurFormat;
    ui::FileClose(pc, state, handle);
}

// A restart past the song's end plays from the start.
int16_t RestartWithin(uint32_t restart, uint32_t length) {
    // With a length of 16, restart 15 stays and 16 becomes 0.
    return static_cast<int16_t>(restart < length ? restart : 0);
}

// Expects the magic in the buffer and the file standing right behind it. Every way out closes the
// file, so the caller must not use its own copy of the handle again.
void LoadBinarySong(pc::Machine& pc, state::AppState& state, uint16_t handle) {
    const uint16_t rest = kBinaryHeaderSize - static_cast<uint16_t>(kBinaryMagic.size());
    if (ReadToBuffer(pc, state, handle, static_cast<uint16_t>(kBinaryMagic.size()), rest) < rest)
        return Refuse(pc, state, handle);
    const std::string h = BufferText(pc, state, 0, kBinaryHeaderSize);
    const uint32_t tracks = Field(h, 27, 2) + 1;
    if (tracks > song::kMaxTracks) return Refuse(pc, state, handle);
    // Asked with the file's track count, since TrackCount still belongs to the old song.
    const int16_t max_patterns = song::PatternsThatFit(state, tracks);
    const uint32_t patterns = std::min<uint32_t>(Field(h, 30, 2) + 1, max_patterns);
    // Unlike tracks and patterns, the length is stored here as it is; a 0 becomes 1, so the song
    // has at least one position.
    const uint32_t length = std::max<uint32_t>(Field(h, 33, 2), 1);
    const uint32_t restart = Field(h, 36, 2);
    // Low byte first: 34h, 12h gives 1234h. The casts to uint8_t keep a byte of 80h or more from
    // spreading its sign over the upper bits.
    const auto divisor =
        static_cast<uint16_t>(static_cast<uint8_t>(h[50]) | static_cast<uint8_t>(h[51]) << 8);
    const auto device = static_cast<uint8_t>(h[52]);

    // The name lies behind the six-byte magic and has to be copied now: ReadToFlat below brings
    // its pieces in over it.
    machine::FlatCopyBytes(pc, state.BackBufferAddress + 6, state.Memory.SongAddress,
                           song::kSongNameLength);
    uint32_t came = ReadToFlat(pc, state, handle, state.Memory.SongAddress + song::kOrderListOffset,
                               kBinarySongAreaBytes);
    const uint32_t pattern_bytes = PatternBytes(tracks, patterns);
    came += ReadToFlat(pc, state, handle, state.Memory.PatternAreaAddress, pattern_bytes);
    ui::FileClose(pc, state, handle);

    state.TrackCount = static_cast<int16_t>(tracks);
    state.MaxPatterns = max_patterns;
    state.PatternCount = static_cast<int16_t>(patterns);
    state.SongLength = static_cast<int16_t>(length);
    state.RestartPosition = RestartWithin(restart, length);
    state.TimerDivisor = divisor;
    // A device byte outside the six buttons loads as AdLib.
    state.OutputDevice = device >= 1 && device <= 6 ? device : kAdLib;
    state.InstrumentCount = kBinaryInstruments;
    state.CurrentPosition = 0;
    state.FmVoices = static_cast<int16_t>(tracks);
    state.CurrentInstrument = 0;
    // The name is not counted on either side, as it came with the header.
    if (came < kBinarySongAreaBytes + pattern_bytes) state.StatusMessage = kFileTooShort;
}

}  // namespace

void LoadSong(pc::Machine& pc, state::AppState& state, std::string_view name) {
    uint16_t handle = ui::kNoFileHandle;
    ui::FileOpenForReading(pc, state, name, handle);
    if (handle == ui::kNoFileHandle) return;  // the error report has spoken

    // Six bytes are enough to tell the kinds apart: the sixth is a blank in one magic and an L in
    // the other.
    const auto binary_magic = static_cast<uint16_t>(kBinaryMagic.size());
    if (ReadToBuffer(pc, state, handle, 0, binary_magic) == binary_magic &&
        BufferText(pc, state, 0, binary_magic) == kBinaryMagic)
        return LoadBinarySong(pc, state, handle);
    // Four more bytes complete the ten-byte magic behind the six already read. A file of under six
    // bytes also gets here and is refused.
    const auto more = static_cast<uint16_t>(kTextMagic.size() - kBinaryMagic.size());
    if (ReadToBuffer(pc, state, handle, binary_magic, more) < more ||
        BufferText(pc, state, 0, static_cast<uint16_t>(kTextMagic.size())) != kTextMagic)
        return Refuse(pc, state, handle);
    std::string header;
    if (!ReadTextHeader(pc, state, handle, header)) return Refuse(pc, state, handle);
    const TextHeader h = ParseTextHeader(header);
    // The song model holds 32 tracks; a header can say up to 256.
    if (h.tracks > song::kMaxTracks) return Refuse(pc, state, handle);
    const int16_t max_patterns = song::PatternsThatFit(state, h.tracks);
    // Patterns past what the block holds stay in the file, unread.
    const uint32_t patterns = std::min<uint32_t>(h.patterns, max_patterns);

    // The patterns follow right after the last record in use, so a wrong size here would shift
    // every cell. For 2 instruments it is 276 + 2 x 64 = 404.
    const uint32_t area = SongAreaBytes(h.instruments);
    uint32_t came = ReadToFlat(pc, state, handle, state.Memory.SongAddress, area);
    const uint32_t pattern_bytes = PatternBytes(h.tracks, patterns);
    came += ReadToFlat(pc, state, handle, state.Memory.PatternAreaAddress, pattern_bytes);
    ui::FileClose(pc, state, handle);

    state.TrackCount = static_cast<int16_t>(h.tracks);
    state.MaxPatterns = max_patterns;
    state.ReservedHeaderValue = static_cast<uint8_t>(h.reserved);
    state.PatternCount = static_cast<int16_t>(patterns);
    state.SongLength = static_cast<int16_t>(h.length);
    state.RestartPosition = RestartWithin(h.restart, h.length);
    // Stored as it is, even below 1000h: the players program the timer with at least that.
    state.TimerDivisor = static_cast<uint16_t>(h.divisor);
    state.InstrumentCount = static_cast<int16_t>(h.instruments);
    state.CurrentPosition = 0;
    state.OutputDevice = kAdLib;
    state.FmVoices = static_cast<int16_t>(h.tracks);
    state.CurrentInstrument = 0;
    // Only bytes that really came are added up, so zeros filled in for a cut body show as a
    // shortfall.
    if (came < area + pattern_bytes) state.StatusMessage = kFileTooShort;
}

void SaveSong(pc::Machine& pc, state::AppState& state, std::string_view name) {
    // Going through uint16_t turns a negative count into a large one, -1 into 65535, which the
    // check then stops. The limit is what two hex digits hold, FFh.
    const auto instruments = static_cast<uint32_t>(static_cast<uint16_t>(state.InstrumentCount));
    if (instruments > 255) {
        state.StatusMessage = kTooManyInstruments;
        return;
    }
    const auto tracks = static_cast<uint32_t>(static_cast<uint16_t>(state.TrackCount));
    const auto patterns = static_cast<uint32_t>(static_cast<uint16_t>(state.PatternCount));
    const uint32_t area = SongAreaBytes(instruments);
    const uint32_t pattern_bytes = PatternBytes(tracks, patterns);
    // The length field is known before anything is written: everything after the header.
    const uint32_t length = area + pattern_bytes + static_cast<uint32_t>(kFileTrailer.size());
    // Ten bytes of magic, six fields of three, the divisor with its blank, the length, eight
    // blanks and 1Ah: 10 + 18 + 5 + 8 + 8 + 1 = 50, the size written below.
    std::string header(kTextMagic);
    for (uint32_t value : {tracks - 1, static_cast<uint32_t>(state.ReservedHeaderValue),
                           patterns - 1, static_cast<uint32_t>(state.SongLength - 1), instruments,
                           static_cast<uint32_t>(state.RestartPosition)})
        header += HexField(value, 2) + " ";
    header += HexField(state.TimerDivisor, 4) + " " + HexField(length, 8);
    header += std::string(8, ' ') + "\x1A";

    SaveFile(pc, state, name, kSongSave, [&](uint16_t handle) {
        // The header must be written before the song area and the trailer put in after the
        // patterns, because WriteFromFlat sends its pieces through the same buffer from offset 0.
        PutBufferText(pc, state, 0, header);
        if (!WriteFromBuffer(pc, state, handle, 0, kHeaderSize) ||
            !WriteFromFlat(pc, state, handle, state.Memory.SongAddress, area) ||
            !WriteFromFlat(pc, state, handle, state.Memory.PatternAreaAddress, pattern_bytes))
            return false;
        PutBufferText(pc, state, 0, kFileTrailer);
        return WriteFromBuffer(pc, state, handle, 0, static_cast<uint16_t>(kFileTrailer.size()));
    });
}

void LoadSongInstruments(pc::Machine& pc, state::AppState& state, std::string_view name) {
    uint16_t handle = ui::kNoFileHandle;
    ui::FileOpenForReading(pc, state, name, handle);
    if (handle == ui::kNoFileHandle) return;
    const auto magic = static_cast<uint16_t>(kTextMagic.size());
    std::string header;
    // The order of these tests matters: ReadTextHeader reads on from behind the magic and needs it
    // in the buffer. A binary-header file fails the comparison and is refused.
    if (ReadToBuffer(pc, state, handle, 0, magic) < magic ||
        BufferText(pc, state, 0, magic) != kTextMagic || !ReadTextHeader(pc, state, handle, header))
        return Refuse(pc, state, handle);
    const uint32_t instruments = ParseTextHeader(header).instruments;
    // Reading stops before the patterns, so the file's track and pattern counts need no check.
    const uint32_t area = SongAreaBytes(instruments);
    const uint32_t came = ReadToFlat(pc, state, handle, state.Memory.SongAddress, area);
    ui::FileClose(pc, state, handle);
    state.InstrumentCount = static_cast<int16_t>(instruments);
    state.CurrentInstrument = 0;
    if (came < area) state.StatusMessage = kFileTooShort;
}

}  // namespace voxar::files

/*
 * Builds script text for driving the editors and decodes their results from machine memory and
 * from screen pixels. The builders return strings, so nothing runs until a test joins them, and
 * the order of joining is the order of the actions. SongView adds computed offsets to one stored
 * base address, while the screen readers test fixed pixel positions of a shot and need no machine.
 */
#include "editor_run.h"

namespace voxar::shell::testing {

namespace {

constexpr uint32_t kRecords = 276;
constexpr uint32_t kRecordSize = 64;
constexpr uint32_t kParametersInRecord = 20;

// Cells follow the song area pattern by pattern, and a pattern is 64 rows of 4 bytes a track,
// hence tracks * 256. With 2 tracks, pattern 1, row 3, track 1 lies 512 + 24 + 4 = 540 bytes past
// the area.
uint32_t CellOffset(int tracks, int pattern, int row, int track) {
    return kSongAreaSize + static_cast<uint32_t>(pattern * tracks * 256) +
           static_cast<uint32_t>(row * tracks * 4 + track * 4);
}

// Instruments count from 1: byte 3 of instrument 2 is at 276 + 64 + 20 + 3 = 363.
uint32_t ParameterOffset(int instrument, int byte) {
    return kRecords + kRecordSize * static_cast<uint32_t>(instrument - 1) + kParametersInRecord +
           static_cast<uint32_t>(byte);
}

}  // namespace

// FM VOICE must be set before the device click, because it does nothing once a song is open. It
// starts at 1, so 4 tracks take 3 clicks.
std::string NewSong(int device, int tracks) {
    return "wait idle\n" + ClickArrow(kVoices, kUp, tracks - 1) + ClickDevice(device);
}

std::string Keys(const std::vector<std::string>& names) {
    std::string lines;
    for (const std::string& name : names)
        lines += "key " + name + "\n";
    return lines + "wait idle\n";
}

std::string Repeat(const std::string& name, int times) {
    return Keys(std::vector<std::string>(static_cast<size_t>(times), name));
}

// The count goes up first, since INSTRUM stops at NB INSTR.
std::string Instruments(int count, int current) {
    return ClickArrow(kInstrumentCount, kUp, count) + ClickArrow(kInstrument, kUp, current);
}

std::string OpenInstrument() {
    return ClickMenu(1, 1);
}
std::string ClickTitle() {
    return Click(80, 125);
}
std::string ClickTest() {
    return Click(149, 125);
}
std::string ClickExit() {
    return Click(11, 125);
}

std::string ClickInstrumentArrow(int side, int row, int arrow, int times) {
    std::string lines;
    for (int i = 0; i < times; ++i)
        lines += Click((side == 0 ? 61 : 140) + 12 * arrow, 135 + 9 * row);
    return lines;
}

SongView::SongView(pc::Pc& pc) : pc_(pc), song_(SongAddress(pc)) {}

CellBytes SongView::cell(int tracks, int pattern, int row, int track) const {
    const uint32_t at = song_ + CellOffset(tracks, pattern, row, track);
    return {pc_.memory().read8(at), pc_.memory().read8(at + 1), pc_.memory().read8(at + 2),
            pc_.memory().read8(at + 3)};
}

// `tracks` must be the open song's own count: it sets the row stride.
void SongView::put(int tracks, int pattern, int row, int track, CellBytes cell) {
    const uint32_t at = song_ + CellOffset(tracks, pattern, row, track);
    pc_.memory().write8(at, cell.note);
    pc_.memory().write8(at + 1, cell.instrument);
    pc_.memory().write8(at + 2, cell.command);
    pc_.memory().write8(at + 3, cell.parameter);
}

uint8_t SongView::instrument_byte(int instrument, int byte) const {
    return pc_.memory().read8(song_ + ParameterOffset(instrument, byte));
}

void SongView::put_instrument_byte(int instrument, int byte, uint8_t value) {
    pc_.memory().write8(song_ + ParameterOffset(instrument, byte), value);
}

// Column 2, field 3 is tested at x = 16 + 72 + 12 = 100.
std::optional<CursorPlace> CursorOn(const Screen& screen) {
    static constexpr uint8_t kColours[4] = {5, 6, 6, 5};
    std::optional<CursorPlace> found;
    for (int column = 0; column < 8; ++column) {
        for (int field = 0; field < 8; ++field) {
            const int x = 16 + 36 * column + 4 * field;
            bool drawn = true;
            for (int line : {160, 166})
                for (int i = 0; i < 4; ++i)
                    drawn = drawn && screen[line * 320 + x + i] == kColours[i];
            if (!drawn) continue;
            if (found) return std::nullopt;  // two cursors
            found = CursorPlace{column, field};
        }
    }
    return found;
}

std::string RowNumberAt(const Screen& screen, int k) {
    return TextAt(screen, 4, 131 + 6 * k, 2, 1, 12);
}

std::string CellAt(const Screen& screen, int k, int column) {
    return TextAt(screen, 16 + 36 * column, 131 + 6 * k, 8, 1, 12);
}

std::string InstrumentValueAt(const Screen& screen, int side, int row) {
    return TextAt(screen, side == 0 ? 43 : 122, 133 + 9 * row, 3, 1, 12);
}

std::string OctaveShown(const Screen& screen) {
    return TextAt(screen, 311, 101, 2, 1, 12);
}

}  // namespace voxar::shell::testing

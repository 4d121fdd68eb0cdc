#pragma once
// Running the editors as a user does: a song opened on the main screen, the editor started with
// its key or button, keys typed; and reading back what the user sees (the cursor, the cells of
// the pattern window, the instrument panel's values) and what the song holds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main_screen_run.h"

namespace voxar::shell::testing {

// ---- Script lines ----------------------------------------------------------------------------
// A song of `tracks` tracks on device 1 (SPK) .. 6 (GUS): FM VOICE up, then the device.
std::string NewSong(int device, int tracks = 1);
// The pattern editor's key on the main screen.
inline const std::string kEditPattern = "key E\nwait idle\n";
// Each of the names as a `key` line, then a wait until the program polls again.
std::string Keys(const std::vector<std::string>& names);
// `name` pressed `times` times.
std::string Repeat(const std::string& name, int times);
// NB INSTR up `count` times, then INSTRUM up to `current`.
std::string Instruments(int count, int current);
// INSTRUMEN in the menu, the title button (kind switch), TEST and EXIT of the instrument panel.
std::string OpenInstrument();
std::string ClickTitle();
std::string ClickTest();
std::string ClickExit();
// An arrow of the instrument panel: side 0 left, 1 right; row 0..6; arrow 0 up, 1 down.
std::string ClickInstrumentArrow(int side, int row, int arrow, int times = 1);

// ---- The song in memory ----------------------------------------------------------------------
struct CellBytes {
    uint8_t note = 0, instrument = 0, command = 0, parameter = 0;
    friend bool operator==(const CellBytes&, const CellBytes&) = default;
};
// The song of a running program, its block's address asked for once (every ask is a lock).
class SongView {
  public:
    explicit SongView(pc::Pc& pc);
    // The cell of a song with `tracks` tracks, at its CellAddress.
    CellBytes cell(int tracks, int pattern, int row, int track) const;
    void put(int tracks, int pattern, int row, int track, CellBytes cell);
    // Parameter byte b (0 = kind) of instrument i's SoundParameters.
    uint8_t instrument_byte(int instrument, int byte) const;
    void put_instrument_byte(int instrument, int byte, uint8_t value);
    uint32_t address() const { return song_; }

  private:
    pc::Pc& pc_;
    uint32_t song_;
};

// ---- The screen ------------------------------------------------------------------------------
// Where the pattern editor's cursor is drawn (colours 5, 6, 6, 5 on lines 166 and 160), as the
// track column 0..7 and the field 0..7; nothing when it is not drawn exactly so.
struct CursorPlace {
    int column = 0, field = 0;
    friend bool operator==(const CursorPlace&, const CursorPlace&) = default;
};
std::optional<CursorPlace> CursorOn(const Screen& screen);
// The row number shown at text row k (0..10) of the pattern window, and the 8 characters of the
// cell in track column j there ("C-4 5A12" for note C-4, instrument 5, command A, 12h).
std::string RowNumberAt(const Screen& screen, int k);
std::string CellAt(const Screen& screen, int k, int column);
// The instrument panel's value box of side 0/1, row 0..6.
std::string InstrumentValueAt(const Screen& screen, int side, int row);
std::string OctaveShown(const Screen& screen);

}  // namespace voxar::shell::testing

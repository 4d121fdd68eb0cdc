/*
 * Runs the pattern editor's key loop: a cursor moves over rows, tracks and the eight characters of
 * a cell, and each edit reads the cell from the song, changes it and writes it back at once. The
 * row and the first visible track live in the application state, the column and character in the
 * editor; the edited track is the first visible track plus the column. Single-cell edits redraw
 * one row, while edits of a whole track and sideways scrolling redraw the window.
 */
#include "screens/pattern_editor.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "machine/far_memory.h"
#include "machine/flat_memory.h"
#include "screens/pattern_window.h"
#include "screens/status_panel.h"
#include "song/song_model.h"
#include "ui/keyboard.h"
#include "ui/screen_layout.h"

namespace voxar::screens {

namespace layout = ui::layout;

namespace {

constexpr uint16_t kScreen = state::segments::kScreen;
constexpr int kLastRow = static_cast<int>(song::kRows) - 1;
constexpr int kLastField = 7;
constexpr int kLastColumn = layout::kTrackColumns - 1;
constexpr int16_t kHighestOctave = 15;
constexpr int16_t kHighestInstrument = 63;  // what the editor lets the user choose
// The cursor: four pixels just below and just above the cursor row's text.
constexpr uint8_t kCursorColours[4] = {5, 6, 6, 5};

// Extended keys: code 0 and the scan code.
constexpr char kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF7 = 65, kScanF8 = 66;
constexpr char kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
constexpr char kScanIns = 82, kScanDel = 83;

// Knows capital letters only, so callers convert the key to upper case first.
std::optional<uint8_t> HexDigit(char key) {
    if (key >= '0' && key <= '9') return static_cast<uint8_t>(key - '0');
    if (key >= 'A' && key <= 'F') return static_cast<uint8_t>(key - 'A' + 10);
    return std::nullopt;
}

class PatternEditor {
  public:
    PatternEditor(pc::Machine& pc, state::AppState& state, const OplWrite& write)
        : pc_(pc), state_(state), write_(write) {}

    void Run() {
        state_.CurrentRow = 0;
        state_.FirstVisibleTrack = 0;
        DrawPatternWindow(pc_, state_, pattern(), kScreen);
        for (;;) {
            DrawCursor(true);
            const std::string key = ui::WaitForKey(pc_);
            // The cursor is erased before the key is handled, while column_ and field_ still tell
            // where it was drawn; the movement code therefore never has to erase it.
            DrawCursor(false);
            if (key.size() == 1 && key[0] == ui::keys::kEscape) {
                // An FM preview note sounds until it is stopped, so it must be ended before
                // leaving.
                SilencePreview(write_);
                return;
            }
            if (key.size() == 2)
                ExtendedKey(key[1]);
            else
                CharacterKey(ui::UpperCase(key[0]));
        }
    }

  private:
    // The step through uint16_t prevents sign extension: a stored FFFFh becomes 65535 and not a
    // value near 2^32.
    uint32_t pattern() const { return static_cast<uint16_t>(state_.CurrentPattern); }
    uint32_t track() const { return static_cast<uint32_t>(state_.FirstVisibleTrack + column_); }
    uint32_t tracks() const { return static_cast<uint16_t>(state_.TrackCount); }
    song::Cell cell() const {
        return song::ReadCell(pc_, state_, pattern(), static_cast<uint32_t>(state_.CurrentRow),
                              track());
    }
    void set_cell(const song::Cell& c) {
        song::WriteCell(pc_, state_, pattern(), static_cast<uint32_t>(state_.CurrentRow), track(),
                        c);
    }

    void DrawCursor(bool on) {
        // Each character of a cell is four pixels wide, so field 3 starts 12 pixels right of the
        // column's left edge.
        const int x = layout::TrackColumn(column_).left + 4 * field_;
        // Erasing paints the background colour instead of restoring pixels, so these two lines
        // must carry nothing but the cursor.
        for (int y : {layout::kPatternCursorLineBelow, layout::kPatternCursorLineAbove})
            for (int i = 0; i < 4; ++i)
                machine::FarWriteByte(pc_, kScreen, static_cast<uint16_t>(y * 320 + x + i),
                                      on ? kCursorColours[i] : layout::colour::kBackground);
    }

    void ExtendedKey(char scan) {
        switch (scan) {
            case kScanUp:
                RowUp();
                break;
            case kScanDown:
                RowDown();
                break;
            case kScanF1:
            case kScanF2:
                state_.CurrentOctave = static_cast<int16_t>(
                    scan == kScanF1 ? std::max(state_.CurrentOctave - 1, 0)
                                    : std::min<int>(state_.CurrentOctave + 1, kHighestOctave));
                ShowOctave(pc_, state_);
                break;
            case kScanF3:
            case kScanF4:
                state_.CurrentInstrument = static_cast<int16_t>(
                    scan == kScanF3
                        ? std::max(state_.CurrentInstrument - 1, 0)
                        : std::min<int>(state_.CurrentInstrument + 1, kHighestInstrument));
                ShowInstrument();
                break;
            case kScanF7:
                // Pattern in the high byte, track in the low: pattern 3, track 5 gives 773. Only
                // the place is marked; the cells are read when pasting, so edits made in between
                // are pasted too.
                state_.TrackClipboard = static_cast<uint16_t>(pattern() * 256 + track());
                break;
            case kScanF8:
                // Pasting, inserting and deleting change the song alone, so each is followed by a
                // redraw of the window.
                PasteTrack();
                DrawPatternWindow(pc_, state_, pattern(), kScreen);
                break;
            case kScanLeft:
                CursorLeft();
                break;
            case kScanRight:
                CursorRight();
                break;
            case kScanIns:
                InsertCell();
                DrawPatternWindow(pc_, state_, pattern(), kScreen);
                break;
            case kScanDel:
                DeleteCell();
                DrawPatternWindow(pc_, state_, pattern(), kScreen);
                break;
            default:
                break;  // every other key does nothing
        }
    }

    void CharacterKey(char key) {
        if (field_ <= 1) {
            // A space clears the note but keeps the cell's instrument, command and parameter. It
            // then goes on to NoteEntry, which finds no semitone for it and just redraws the row
            // and moves down.
            if (key == ' ') {
                song::Cell c = cell();
                c.note = 0;
                set_cell(c);
            }
            NoteEntry(key);
        } else if (auto digit = HexDigit(key)) {
            HexEntry(*digit);
        }
    }

    // Any key moves the cursor down a row, even one that is no note and leaves the cell as it was.
    void NoteEntry(char key) {
        if (auto semitone = NoteKeySemitone(key)) {
            // Octave 4 with Q (semitone 1) gives 65, or 41h.
            const uint8_t note = static_cast<uint8_t>(state_.CurrentOctave * 16 + *semitone);
            song::Cell c = cell();
            c.note = note;
            c.instrument = static_cast<uint8_t>(state_.CurrentInstrument);
            set_cell(c);
            // Device 1 is previewed on the speaker and higher numbers on the FM channel; with any
            // lower number the note is entered silently.
            if (state_.OutputDevice == 1) SpeakerPreview(pc_, state_, note);
            if (state_.OutputDevice > 1)
                FmPreview(pc_, state_, write_, static_cast<uint16_t>(state_.CurrentInstrument),
                          note);
        }
        // The row must be redrawn before RowDown, which scrolls the pixels already on the screen
        // and draws only the row that enters.
        DrawCursorRow(pc_, state_, pattern());
        RowDown();
    }

    void HexEntry(uint8_t d) {
        song::Cell c = cell();
        switch (field_) {
            case 2:
                state_.CurrentOctave = d;
                // Only a cell with a semitone takes the new octave: digit 3 turns 45h into 35h,
                // while an empty note stays empty. The current octave changes either way.
                if ((c.note & 0x0F) != 0) c.note = static_cast<uint8_t>(d << 4 | (c.note & 0x0F));
                ShowOctave(pc_, state_);
                break;
            case 3:
            case 4: {
                // Field 3 replaces the high hex digit and field 4 the low one. From 1Ah, a 2 in
                // field 3 gives 2Ah (42), while a 5 would give 5Ah (90) and is limited to 63.
                const int value =
                    field_ == 3 ? d * 16 + c.instrument % 16 : (c.instrument & 0xF0) + d;
                c.instrument = static_cast<uint8_t>(std::min<int>(value, kHighestInstrument));
                // The number typed also becomes the current instrument, which the next notes
                // entered will carry.
                state_.CurrentInstrument = c.instrument;
                ShowInstrument();
                break;
            }
            case 5:
                c.command = d;
                break;
            case 6:
                c.parameter = static_cast<uint8_t>(d * 16 + c.parameter % 16);
                break;
            default:
                c.parameter = static_cast<uint8_t>((c.parameter & 0xF0) + d);
                break;
        }
        set_cell(c);
        DrawCursorRow(pc_, state_, pattern());
        RowDown();
    }

    void ShowInstrument() {
        ShowPanelValue(pc_, state_, kInstrumentRow);
        ShowNameField(pc_, state_);
    }

    void RowDown() {
        if (state_.CurrentRow == kLastRow) return;
        ++state_.CurrentRow;
        ScrollPatternWindow(pc_, true);
        // The row that comes into view lies a fixed distance below the cursor row. Near the end of
        // the pattern that is past row 63, and there is nothing to draw.
        const int entering = state_.CurrentRow + layout::kPatternCursorTextRow;
        if (entering <= kLastRow)
            DrawPatternRow(pc_, state_, pattern(), entering,
                           layout::PatternRowY(layout::kPatternTextRows - 1), kScreen);
    }

    void RowUp() {
        if (state_.CurrentRow == 0) return;
        --state_.CurrentRow;
        ScrollPatternWindow(pc_, false);
        const int entering = state_.CurrentRow - layout::kPatternCursorTextRow;
        if (entering >= 0)
            DrawPatternRow(pc_, state_, pattern(), entering, layout::kPatternWindowTop, kScreen);
    }

    // Moves one character right, going on to the next track after field 7 and scrolling once the
    // last column is passed.
    void CursorRight() {
        if (++field_ <= kLastField) return;
        field_ = 0;
        ++column_;
        const int t = state_.TrackCount;
        // Fewer tracks than columns, or just as many: with 4 tracks, stepping past column 3
        // returns to column 3, field 7.
        if (column_ > t - 1) {
            column_ = std::min(t - 1, kLastColumn);
            field_ = kLastField;  // the last field of the last track
        } else if (column_ > kLastColumn) {
            column_ = kLastColumn;
            ++state_.FirstVisibleTrack;
            // With 9 tracks and 8 columns, the first step past column 7 shows tracks 1 to 8 and
            // redraws. The next would need a tenth track, so FirstVisibleTrack goes back from 2 to
            // 1; the window has not changed and needs no redraw.
            if (state_.FirstVisibleTrack + layout::kTrackColumns > t) {
                state_.FirstVisibleTrack = static_cast<int16_t>(t - layout::kTrackColumns);
                field_ = kLastField;
            } else {
                DrawPatternWindow(pc_, state_, pattern(), kScreen);
            }
        }
    }

    // Mirrors CursorRight: below field 0 it goes to field 7 of the track before, and at column 0
    // it scrolls the window instead of moving the column.
    void CursorLeft() {
        if (--field_ >= 0) return;
        field_ = kLastField;
        if (--column_ >= 0) return;
        column_ = 0;
        if (--state_.FirstVisibleTrack < 0) {
            state_.FirstVisibleTrack = 0;
            field_ = 0;  // the first field of the first track
        } else {
            DrawPatternWindow(pc_, state_, pattern(), kScreen);
        }
    }

    // The row operations work on one track of the pattern in place, so they run only on a
    // pattern that the block holds whole; any other reads as empty and takes no writes.
    bool pattern_held() const {
        // The track test matters as much as the block test: a track number past the last would
        // address a cell of the following row.
        return song::PatternInBlock(state_, pattern()) && track() < tracks();
    }
    // Call this only after pattern_held() has returned true, since it checks nothing itself.
    machine::FlatAddress row_address(int row) const {
        return song::CellAddress(state_, pattern(), static_cast<uint32_t>(row), track());
    }

    // Rows CurrentRow..62 move one row down through the back buffer; row 63's cell is lost.
    void InsertCell() {
        if (!pattern_held()) return;
        const int row = state_.CurrentRow;
        // The distance between one track's cells in successive rows: 9 tracks of 4-byte cells make
        // 36 bytes.
        const uint32_t stride = tracks() * song::kCellSize;
        // The cells are packed into the back buffer first, so no cell is overwritten before it has
        // been moved. At row 60 four cells are gathered (60 to 63) and the first three go back to
        // rows 61 to 63.
        machine::FlatGatherRows(pc_, row_address(row), state_.BackBufferAddress, song::kCellSize,
                                static_cast<uint32_t>(64 - row), stride);
        machine::FlatWriteDword(pc_, row_address(row), 0);
        // On row 63 nothing lies below, and clearing the cell is all there is to do.
        if (row < kLastRow)
            machine::FlatScatterRows(pc_, state_.BackBufferAddress, row_address(row + 1),
                                     song::kCellSize, static_cast<uint32_t>(kLastRow - row),
                                     stride);
    }

    // Rows CurrentRow + 1..63 move one row up; row 63 becomes empty.
    void DeleteCell() {
        if (!pattern_held()) return;
        const int row = state_.CurrentRow;
        const uint32_t stride = tracks() * song::kCellSize;
        // On row 63 there is nothing to pull up, so only the clearing at the end applies.
        if (row < kLastRow) {
            const uint32_t rows = static_cast<uint32_t>(kLastRow - row);
            machine::FlatGatherRows(pc_, row_address(row + 1), state_.BackBufferAddress,
                                    song::kCellSize, rows, stride);
            machine::FlatScatterRows(pc_, state_.BackBufferAddress, row_address(row),
                                     song::kCellSize, rows, stride);
        }
        machine::FlatWriteDword(pc_, row_address(kLastRow), 0);
    }

    // The track that F7 marked, copied over the cursor's track. A marked track that the block
    // does not hold reads as empty, so the cursor's track is emptied then.
    void PasteTrack() {
        if (!pattern_held()) return;
        // Undoes the packing done for F7: 773 gives pattern 3 and track 5.
        const uint32_t from_pattern = state_.TrackClipboard / 256u;
        const uint32_t from_track = state_.TrackClipboard % 256u;
        if (!song::PatternInBlock(state_, from_pattern) || from_track >= tracks()) {
            for (int row = 0; row <= kLastRow; ++row)
                machine::FlatWriteDword(pc_, row_address(row), 0);
            return;
        }
        // Two different tracks share no cells, so the rows are copied directly without the back
        // buffer; pasting a track onto itself leaves it as it was.
        machine::FlatCopyRows(pc_, song::CellAddress(state_, from_pattern, 0, from_track),
                              row_address(0), song::kCellSize, song::kRows,
                              tracks() * song::kCellSize);
    }

    pc::Machine& pc_;
    state::AppState& state_;
    // Held by reference, so the caller's function must outlive the editor, as it does in
    // EditPattern.
    const OplWrite& write_;
    int column_ = 0;  // the track shown in column 0..7 is FirstVisibleTrack + column
    int field_ = 0;   // the character of the cell under the cursor, 0..7
};

}  // namespace

void EditPattern(pc::Machine& pc, state::AppState& state, const OplWrite& write) {
    PatternEditor(pc, state, write).Run();
}

}  // namespace voxar::screens

#pragma once
// Where everything sits on the 320x200 screen and in the widget picture. The click zones of the
// screens and the build-time artwork generator read these very constants, so a button is drawn
// exactly where it is clicked. All rectangles are in pixels with both bounds included; click zones
// are tested against the pointer position of a left click.
#include <array>
#include <cstdint>
#include <string_view>

namespace voxar::ui::layout {

struct Point {
    int x = 0;
    int y = 0;
};

// A rectangle with inclusive bounds: left..right, top..bottom.
struct Rect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    constexpr bool contains(int x, int y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
    constexpr Point origin() const { return {left, top}; }
    constexpr Rect moved(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    constexpr bool operator==(const Rect&) const = default;
};

// The "w x h rectangle at (x, y)" of the drawing operations.
constexpr Rect RectAt(int x, int y, int width, int height) {
    return {x, y, x + width - 1, y + height - 1};
}

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr Rect kScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// Palette indices with a fixed role. Highlights XOR a rectangle with 3, so the artwork picks its
// colours in pairs c / c XOR 3 (entry 2, the background, turns into entry 1).
namespace colour {
inline constexpr uint8_t kBackground = 2;  // every panel; boxes are cleared with it
inline constexpr uint8_t kPanelValue = 0;  // status panel numbers
inline constexpr uint8_t kText = 12;       // status line, names, window texts, pattern cells
inline constexpr uint8_t kDirectory = 3;   // file list directories, the mask, settings labels
inline constexpr uint8_t kFile = 255;      // file list files, a clicked name
inline constexpr uint8_t kHighlightXor = 3;
}  // namespace colour

// ---- Main screen: status panel ---------------------------------------------------------------
// Nine rows of 11 lines: label (in the picture), value box, up arrow, down arrow.
inline constexpr int kPanelRows = 9;
inline constexpr int kPanelRowHeight = 11;
inline constexpr std::array<std::string_view, kPanelRows> kPanelLabels = {
    "POSITION", "LENGTH",   "PATTERN",  "NUM PATT", "RESTART",
    "INSTRUM",  "NB INSTR", "FM VOICE", "DG VOICE"};
inline constexpr int kPanelDgVoiceRow = 8;  // shows no value; its arrows do nothing

constexpr Rect PanelRow(int row) {
    return {0, kPanelRowHeight * row, 103, kPanelRowHeight * row + kPanelRowHeight - 1};
}
// Three characters at scale 1, cleared as 12x5 with the background before drawing.
constexpr Point PanelValue(int row) {
    return {75, kPanelRowHeight * row + 3};
}
constexpr Rect PanelValueBox(int row) {
    return RectAt(PanelValue(row).x, PanelValue(row).y, 12, 5);
}

inline constexpr int kArrowUp = 0;
inline constexpr int kArrowDown = 1;
// Rows 0..9 are tested; row 9 lies below the panel (over the NAME row) and does nothing.
inline constexpr int kPanelArrowRows = 10;
constexpr Rect PanelArrow(int row, int arrow) {
    return {88 + 8 * arrow, kPanelRowHeight * row, 95 + 8 * arrow,
            kPanelRowHeight * row + kPanelRowHeight - 1};
}

// ---- Main screen: device column (d = 1..6, OutputDevice values) --------------------------------
inline constexpr int kDeviceCount = 6;
inline constexpr std::array<std::string_view, kDeviceCount> kDeviceLabels = {"SPK", "ADL", "SBL",
                                                                             "SBP", "S16", "GUS"};
constexpr Rect DeviceButton(int device) {
    return {105, 10 * (device - 1), 119, 10 * (device - 1) + 8};
}
// The chosen device is marked by XOR-ing this part of its zone.
constexpr Rect DeviceHighlight(int device) {
    return RectAt(105, 10 * (device - 1), 14, 8);
}

// ---- Main screen: menu grid (MenuItem = 5 row + column) -------------------------------------
inline constexpr int kMenuRows = 5;
inline constexpr int kMenuColumns = 5;
inline constexpr int kMenuLabelledItems = 15;  // rows 3 and 4 carry no button and no action
inline constexpr std::array<std::string_view, kMenuLabelledItems> kMenuLabels = {
    "PLAY",      "PATTERN",   "CONFIG",   "ABOUT",    "QUIT",
    "EDIT",      "INSTRUMEN", "LOAD VXR", "SAVE VXR", "LOAD TRAC",
    "SAVE TRAC", "LOAD MOD",  "LOAD SPL", "SAVE SPL", "OPTIMIZE"};
constexpr Rect MenuButton(int row, int column) {
    return {121 + 40 * column, 11 * row, 159 + 40 * column, 11 * row + 9};
}
// XOR-ed while the item's action runs.
constexpr Rect MenuHighlight(int row, int column) {
    return RectAt(121 + 40 * column, 11 * row, 38, 9);
}

// ---- Main screen: level meters ----------------------------------------------------------------
// Bar b (1..14) is drawn only with palette entries 16b..16b+15, entry 16b in its bottom band and
// 16b+15 in its top band, 2 lines per band. The play screens animate the bars by palette alone.
inline constexpr int kMeterBars = 14;
inline constexpr int kMeterBands = 16;
inline constexpr int kMeterBandHeight = 2;
constexpr Rect MeterBar(int bar) {
    return {108 + 15 * (bar - 1), 64, 119 + 15 * (bar - 1), 95};
}
constexpr uint8_t MeterFirstEntry(int bar) {
    return static_cast<uint8_t>(16 * bar);
}
inline constexpr uint8_t kMeterEntriesBegin = 16;  // first entry of bar 1
inline constexpr uint8_t kMeterEntriesEnd = 240;   // one past the last entry of bar 14

// ---- Main screen: NAME, OCTAVE and STATUS rows ----------------------------------------------
inline constexpr Rect kNameField{0, 99, 252, 108};  // click to edit the song/instrument name
inline constexpr Point kNameText{43, 101};          // colour 12, scale 2
inline constexpr int kNameScale = 2;
inline constexpr Rect kNameClear = RectAt(43, 101, 208, 5);
inline constexpr Point kOctaveValue{311, 101};  // two digits, colour 12, scale 1
inline constexpr Rect kOctaveClear = RectAt(311, 101, 7, 5);
inline constexpr Point kStatusText{59, 111};  // StatusMessage, colour 12, scale 1
inline constexpr Rect kStatusClear = RectAt(59, 111, 260, 5);

// ---- Main screen: pattern area ----------------------------------------------------------------
inline constexpr Rect kPatternArea{0, 119, 319, 199};
// Toggle icons k = 0..2 in the pattern header flip DisplayFlags bit k (meters, numbers, pattern
// view); zone and highlight are the same 11x7 rectangle.
inline constexpr int kToggleIcons = 3;
constexpr Rect ToggleIcon(int icon) {
    return RectAt(266 + 12 * icon, 121, 11, 7);
}

// The pattern window: 11 text rows of 6 lines from y 131, the cursor row always the sixth. A
// row-number column 8 pixels wide at x 4 and eight track columns 32 pixels wide every 36 pixels
// from x 16; the columns are cleared 66 lines high with the background and scrolled block-wise.
inline constexpr int kPatternTextRows = 11;
inline constexpr int kPatternRowPitch = 6;
inline constexpr int kPatternWindowTop = 131;
inline constexpr int kPatternWindowLines = 66;
inline constexpr int kPatternCursorTextRow = 5;
constexpr int PatternRowY(int textRow) {
    return kPatternWindowTop + kPatternRowPitch * textRow;
}
inline constexpr int kPatternCursorY = PatternRowY(kPatternCursorTextRow);  // 161
inline constexpr int kPatternCursorLineAbove = 160;
inline constexpr int kPatternCursorLineBelow = 166;
inline constexpr Rect kRowNumberColumn = RectAt(4, kPatternWindowTop, 8, kPatternWindowLines);
inline constexpr int kTrackColumns = 8;
inline constexpr int kTrackColumnWidth = 32;
inline constexpr int kTrackColumnPitch = 36;
constexpr Rect TrackColumn(int column) {
    return RectAt(16 + kTrackColumnPitch * column, kPatternWindowTop, kTrackColumnWidth,
                  kPatternWindowLines);
}

// The help page clears this and shows the EXIT button of the widget picture at the same place.
inline constexpr Rect kHelpClear = RectAt(1, 120, 318, 79);

// ---- Widget picture: its areas and where they are shown ---------------------------------------
// An area of the widget picture copied to the screen with its top-left corner at `shownAt`.
struct WidgetArea {
    Rect source;
    Point shownAt;

    constexpr Rect onScreen() const {
        return RectAt(shownAt.x, shownAt.y, source.width(), source.height());
    }
    // Where a rectangle given in screen pixels lies inside the widget picture.
    constexpr Rect toWidget(Rect screen) const {
        return screen.moved(source.left - shownAt.x, source.top - shownAt.y);
    }
    constexpr Point toWidget(Point screen) const {
        return {screen.x + source.left - shownAt.x, screen.y + source.top - shownAt.y};
    }
};

// The files box (x 0..118) and the two-button window (x 118..241) share column 118.
inline constexpr WidgetArea kFilesBox{{0, 0, 118, 108}, {100, 45}};
inline constexpr WidgetArea kDialogWindow{{118, 0, 241, 80}, {100, 60}};
inline constexpr WidgetArea kSettingsPanel{{119, 81, 317, 112}, {121, 0}};
inline constexpr WidgetArea kInstrumentPanel{{0, 119, 319, 199}, {0, 119}};
// The EXIT button image (20x9); the instrument editor and the help page click x 2..20.
inline constexpr Rect kExitButtonImage = RectAt(2, 121, 20, 9);
inline constexpr Rect kExitButton{2, 121, 20, 129};

// ---- File selector (screen pixels, the files box shown at (100, 45)) --------------------------
inline constexpr Point kFileMaskText{105, 60};  // colour 3, scale 1
inline constexpr Rect kFileMaskClear = RectAt(105, 60, 55, 5);
inline constexpr Rect kFileParentButton{192, 58, 203, 66};  // ".."
inline constexpr Rect kFileRootButton{205, 58, 216, 66};    // "\"
inline constexpr int kFileListRows = 10;
inline constexpr int kFileListScale = 2;
constexpr Point FileListText(int row) {
    return {105, 70 + 6 * row};
}
constexpr Rect FileListRow(int row) {
    return {105, 70 + 6 * row, 198, 76 + 6 * row};
}
inline constexpr Rect kFileListClear = RectAt(105, 70, 96, 59);
// Scroll up is tested before the drive buttons and its zone covers drive rows 0..2 (A..F).
inline constexpr Rect kFileScrollUp{204, 68, 215, 99};
inline constexpr Rect kFileScrollDown{204, 121, 215, 130};
inline constexpr int kDriveRows = 6;
inline constexpr int kDriveColumns = 2;
// Drive number 2 row + column (0 = A): column 0 holds A, C, E, G, I, K; column 1 B, D, ... L.
constexpr Rect DriveButton(int row, int column) {
    return {206 + 4 * column, 82 + 6 * row, 209 + 4 * column, 87 + 6 * row};
}
inline constexpr Rect kFileNameBox{103, 132, 153, 140};  // a click starts typing
inline constexpr Point kFileNameText{105, 134};          // scale 1, eight characters
inline constexpr Rect kFileNameClear = RectAt(105, 134, 48, 5);
inline constexpr Rect kFileOk{106, 142, 155, 150};
inline constexpr Rect kFileCancel{162, 142, 211, 150};

// ---- Message dialog (screen pixels, the window shown at (100, 60)) ----------------------------
// Title and message lines are centred on x 163: a text of n characters starts at 163 - 4n
// (scale 2). The title goes at y 65; message line i of n + 1 at y 97 - 3n + 6i.
inline constexpr int kDialogCentreX = 163;
inline constexpr int kDialogTitleY = 65;
inline constexpr int kDialogMessageMiddleY = 97;
inline constexpr int kDialogTextScale = 2;
inline constexpr int kDialogLineCharacters = 15;
inline constexpr Rect kDialogOk{109, 125, 158, 133};
inline constexpr Rect kDialogCancel{165, 125, 214, 133};

// ---- Settings panel (screen pixels, the panel shown at (121, 0)) ------------------------------
// A 3 x 3 grid of cells (column c, row r), each a label, a value box and two arrows; only
// column 0 rows 0 (SBPORT) and 1 (SPEED) have a function. Labels colour 3, values colour 12.
inline constexpr int kSettingsColumns = 3;
inline constexpr int kSettingsRows = 3;
constexpr Point SettingsLabel(int column, int row) {
    return {123 + 64 * column, 5 + 9 * row};
}
constexpr Point SettingsValue(int column, int row) {
    return {149 + 64 * column, 5 + 9 * row};
}
constexpr Rect SettingsValueBox(int column, int row) {
    return RectAt(SettingsValue(column, row).x, SettingsValue(column, row).y, 12, 5);
}
constexpr Rect SettingsArrow(int column, int row, int arrow) {
    return {162 + 64 * column + 12 * arrow, 3 + 9 * row, 173 + 64 * column + 12 * arrow,
            11 + 9 * row};
}

// ---- FM instrument editor (screen pixels, the panel replaces rows 119..199) -------------------
inline constexpr Rect kInstrumentTitle{39, 121, 121, 129};  // switches the kind; XOR-ed when FM
inline constexpr Rect kInstrumentTest{140, 121, 158, 129};  // keyboard test; XOR-ed meanwhile
inline constexpr int kInstrumentRows = 7;
inline constexpr int kInstrumentLeft = 0;
inline constexpr int kInstrumentRight = 1;
inline constexpr std::array<std::string_view, kInstrumentRows> kInstrumentLeftLabels = {
    "OPERATOR", "MULTIPLE", "KSR", "ENV TYPE", "AMOD/VIBR", "TOTAL LEV", "SCAL LEV"};
inline constexpr std::array<std::string_view, kInstrumentRows> kInstrumentRightLabels = {
    "DECAY RAT", "ATTACK RT", "RELEASE R", "SUBSTAIN", "CONNECT", "FEEDBACK", "WAVE SEL"};
// Values: three characters at scale 1, colour 12, cleared as 12x5.
constexpr Point InstrumentValue(int side, int row) {
    return {side == kInstrumentLeft ? 43 : 122, 133 + 9 * row};
}
constexpr Rect InstrumentValueBox(int side, int row) {
    return RectAt(InstrumentValue(side, row).x, InstrumentValue(side, row).y, 12, 5);
}
constexpr Rect InstrumentArrow(int side, int row, int arrow) {
    const int left = (side == kInstrumentLeft ? 56 : 135) + 12 * arrow;
    return {left, 131 + 9 * row, left + 11, 139 + 9 * row};
}

}  // namespace voxar::ui::layout

// The layout constants against the screen coordinates the program's screens are built on: the
// corner cases of every formula (first and last row, column, bar, arrow), and where each widget
// area lands on the screen.
#include <gtest/gtest.h>

#include "ui/screen_layout.h"

namespace voxar::ui::layout {
namespace {

TEST(ScreenLayout, RectanglesIncludeBothBounds) {
    constexpr Rect rect{10, 20, 12, 25};
    EXPECT_TRUE(rect.contains(10, 20));
    EXPECT_TRUE(rect.contains(12, 25));
    EXPECT_FALSE(rect.contains(9, 20));
    EXPECT_FALSE(rect.contains(13, 25));
    EXPECT_FALSE(rect.contains(12, 26));
    // Both bounds count, so columns 10, 11 and 12 make a width of 3. For the same reason RectAt's
    // right bound is 59 + 260 - 1 = 318.
    EXPECT_EQ(rect.width(), 3);
    EXPECT_EQ(rect.height(), 6);
    EXPECT_EQ(RectAt(59, 111, 260, 5), (Rect{59, 111, 318, 115}));
}

TEST(ScreenLayout, ZonesLieWhereTheScreensClick) {
    // The expected numbers are written out and not computed from the layout constants, so a
    // changed constant shows up here. They also reveal the spacing: panel row 8 starts at 8 * 11 =
    // 88, device 6 at 5 * 10 = 50 and meter 14 at 108 + 13 * 15 = 303. Devices and meters count
    // from 1; rows, columns and icons count from 0.
    const struct {
        const char* name;
        Rect actual;
        Rect expected;
    } cases[] = {
        {"panel row 8", PanelRow(8), {0, 88, 103, 98}},
        {"panel value 7", PanelValueBox(7), {75, 80, 86, 84}},
        {"arrow row 0 up", PanelArrow(0, kArrowUp), {88, 0, 95, 10}},
        {"arrow row 9 down", PanelArrow(9, kArrowDown), {96, 99, 103, 109}},
        {"device 1", DeviceButton(1), {105, 0, 119, 8}},
        {"device 6", DeviceButton(6), {105, 50, 119, 58}},
        {"device 6 highlight", DeviceHighlight(6), {105, 50, 118, 57}},
        {"menu 0,0", MenuButton(0, 0), {121, 0, 159, 9}},
        {"menu 4,4", MenuButton(4, 4), {281, 44, 319, 53}},
        {"menu 2,3 highlight", MenuHighlight(2, 3), {241, 22, 278, 30}},
        {"meter 1", MeterBar(1), {108, 64, 119, 95}},
        {"meter 14", MeterBar(14), {303, 64, 314, 95}},
        {"toggle 3", ToggleIcon(2), {290, 121, 300, 127}},
        {"row numbers", kRowNumberColumn, {4, 131, 11, 196}},
        {"track 7", TrackColumn(7), {268, 131, 299, 196}},
        {"file row 9", FileListRow(9), {105, 124, 198, 130}},
        {"file list clear", kFileListClear, {105, 70, 200, 128}},
        {"drive A", DriveButton(0, 0), {206, 82, 209, 87}},
        {"drive L", DriveButton(5, 1), {210, 112, 213, 117}},
        {"settings value 2,2", SettingsValueBox(2, 2), {277, 23, 288, 27}},
        {"settings arrow 0,0 up", SettingsArrow(0, 0, kArrowUp), {162, 3, 173, 11}},
        {"settings arrow 2,2 down", SettingsArrow(2, 2, kArrowDown), {302, 21, 313, 29}},
        {"instrument left 0 up", InstrumentArrow(kInstrumentLeft, 0, kArrowUp), {56, 131, 67, 139}},
        {"instrument right 6 down",
         InstrumentArrow(kInstrumentRight, 6, kArrowDown),
         {147, 185, 158, 193}},
        {"instrument value right 6", InstrumentValueBox(kInstrumentRight, 6), {122, 187, 133, 191}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    EXPECT_EQ(kPatternCursorY, 161);
    // A five-row glyph that starts at 191 ends at 195, still inside the columns, whose last row is
    // 196.
    EXPECT_EQ(PatternRowY(10), 191);
    // The last band of bar 14 is the last meter entry, so the half-open range has no spare entries
    // at its end.
    EXPECT_EQ(MeterFirstEntry(14) + kMeterBands, kMeterEntriesEnd);
}

TEST(ScreenLayout, WidgetAreasLandWhereTheirScreensShowThem) {
    EXPECT_EQ(kFilesBox.onScreen(), (Rect{100, 45, 218, 153}));
    EXPECT_EQ(kDialogWindow.onScreen(), (Rect{100, 60, 223, 140}));
    EXPECT_EQ(kSettingsPanel.onScreen(), (Rect{121, 0, 319, 31}));
    // While this holds, instrument rectangles can be used on the widget picture without toWidget.
    EXPECT_EQ(kInstrumentPanel.onScreen(), kInstrumentPanel.source);
    // The files box and the window share column 118 of the widget picture.
    EXPECT_EQ(kFilesBox.source.right, kDialogWindow.source.left);
    // Controls clicked on the screen, found in the widget picture.
    EXPECT_EQ(kDialogWindow.toWidget(kDialogOk), (Rect{127, 65, 176, 73}));
    EXPECT_EQ(kDialogWindow.toWidget(kDialogCancel), (Rect{183, 65, 232, 73}));
    EXPECT_EQ(kFilesBox.toWidget(kFileNameBox), (Rect{3, 87, 53, 95}));
    // The shift is the distance between the area's two positions: here (162, 3) becomes (160, 84),
    // 2 columns to the left and 81 rows down.
    EXPECT_EQ(kSettingsPanel.toWidget(SettingsArrow(0, 0, kArrowUp)), (Rect{160, 84, 171, 92}));
    // Every control of a window lies inside the window.
    for (const Rect& control :
         {kFileMaskClear, kFileParentButton, kFileRootButton, kFileListClear, kFileScrollUp,
          kFileScrollDown, DriveButton(5, 1), kFileNameBox, kFileOk, kFileCancel}) {
        // Two opposite corners inside the window put the whole rectangle inside. DriveButton(5,
        // 1), the lower right one, stands for the other drive buttons.
        const Rect window = kFilesBox.onScreen();
        EXPECT_TRUE(window.contains(control.left, control.top) &&
                    window.contains(control.right, control.bottom))
            << control.left << "," << control.top;
    }
    // Only the lower right corner is compared, against a panel that ends at (319, 31): the arrow
    // of column 2, row 2 reaches (313, 29).
    for (int column = 0; column < kSettingsColumns; ++column)
        for (int row = 0; row < kSettingsRows; ++row)
            EXPECT_TRUE(kSettingsPanel.onScreen().contains(SettingsArrow(column, row, 1).right,
                                                           SettingsArrow(column, row, 1).bottom));
}

}  // namespace
}  // namespace voxar::ui::layout

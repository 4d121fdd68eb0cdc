// What the two pictures show, checked against the screen layout the program clicks and draws
// with: the palette rule of the meters, the boxes the program clears, the labels, the buttons
// and arrows inside their zones and the pattern grid's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette.h"
#include "picture_test_support.h"
#include "ui/program_image/program_image.h"

namespace voxar::ui {
namespace {

namespace ink = artwork::ink;
using layout::Point;
using layout::Rect;
using layout::RectAt;
using testing::Picture;
using testing::TextWithin;

// Both pictures decoded once from the embedded image.
class Pictures : public ::testing::Test {
  protected:
    struct Decoded {
        Picture main;
        Picture widget;
    };
    // Both blocks are decoded on the first call and kept in a function-local static, so the tests
    // that run in one process share the same two pictures.
    static const Decoded& Get() {
        static const Decoded decoded = [] {
            const std::span<const uint8_t> image = ProgramImage();
            const testing::Block main_block = testing::BlockAt(image, kPictureOffset);
            // The second block has no offset of its own: it starts where the first ends, that is
            // 50 header bytes, 768 palette bytes and the first block's coded data after
            // kPictureOffset.
            const testing::Block widget_block =
                testing::BlockAt(image, kPictureOffset + main_block.bytes.size());
            return Decoded{testing::DecodeBlock(main_block), testing::DecodeBlock(widget_block)};
        }();
        return decoded;
    }
    static const Picture& main() { return Get().main; }
    static const Picture& widget() { return Get().widget; }
};

bool IsMeterEntry(uint8_t colour) {
    return colour >= layout::kMeterEntriesBegin && colour < layout::kMeterEntriesEnd;
}

// The bar whose rectangle holds (x, y), or 0.
int BarAt(int x, int y) {
    // Bars are numbered from 1, which leaves 0 free to mean that no bar holds the point.
    for (int bar = 1; bar <= layout::kMeterBars; ++bar)
        if (layout::MeterBar(bar).contains(x, y)) return bar;
    return 0;
}

TEST_F(Pictures, MeterEntriesAppearOnlyInTheirBarsOneBandEachFromTheBottom) {
    int wrong = 0;
    for (int y = 0; y < layout::kScreenHeight && wrong < 5; ++y)
        for (int x = 0; x < layout::kScreenWidth && wrong < 5; ++x) {
            const uint8_t colour = main().at(x, y);
            const int bar = BarAt(x, y);
            if (bar == 0) {
                if (IsMeterEntry(colour)) {
                    ADD_FAILURE() << "meter entry " << int{colour} << " at " << x << "," << y;
                    ++wrong;
                }
                continue;
            }
            // Bands count upwards from the bar's bottom row. For bar 1, whose bottom is 95, y = 95
            // gives 0 / kMeterBandHeight = 0 and so the bar's first entry; integer division then
            // keeps one band for kMeterBandHeight rows.
            const int band = (layout::MeterBar(bar).bottom - y) / layout::kMeterBandHeight;
            if (colour != layout::MeterFirstEntry(bar) + band) {
                ADD_FAILURE() << "bar " << bar << " has " << int{colour} << " at " << x << "," << y;
                ++wrong;
            }
        }
    for (int y = 0; y < layout::kScreenHeight; ++y)
        for (int x = 0; x < layout::kScreenWidth; ++x)
            ASSERT_FALSE(IsMeterEntry(widget().at(x, y))) << "widget picture at " << x << "," << y;
}

TEST_F(Pictures, EveryBarHoldsTheRampOfBarOneVisibleAgainstTheBackground) {
    const auto& palette = main().palette;
    // An entry takes three palette bytes, so entry 16 is bytes 48 to 50. Packed in a string, all
    // three components are compared at once.
    auto rgb = [&](int entry) {
        return std::string(palette.begin() + 3 * entry, palette.begin() + 3 * entry + 3);
    };
    // The play screens light every bar with bar 1's colours: the picture must agree.
    for (int bar = 2; bar <= layout::kMeterBars; ++bar)
        for (int band = 0; band < layout::kMeterBands; ++band)
            EXPECT_EQ(rgb(layout::MeterFirstEntry(bar) + band), rgb(16 + band))
                << "bar " << bar << " band " << band;
    for (int band = 0; band < layout::kMeterBands; ++band)
        EXPECT_NE(rgb(16 + band), rgb(layout::colour::kBackground)) << "band " << band;
    EXPECT_NE(rgb(16), rgb(31));  // a ramp, not one colour
}

// Both bounds of the rectangle are included. The first wrong pixel is reported as a non-fatal
// failure and ends this call alone, so a caller that checks many boxes still gets one message for
// each bad box.
void ExpectBackground(const Picture& picture, Rect rect, const std::string& what) {
    for (int y = rect.top; y <= rect.bottom; ++y)
        for (int x = rect.left; x <= rect.right; ++x)
            if (picture.at(x, y) != layout::colour::kBackground) {
                ADD_FAILURE() << what << ": colour " << int{picture.at(x, y)} << " at " << x << ","
                              << y;
                return;
            }
}

// The program clears these with colour 2 before it writes: in the picture they are colour 2
// already, so clearing leaves no patch and the texts stand on the background.
TEST_F(Pictures, BoxesTheProgramWritesIntoAreBackground) {
    // The kPanelDgVoiceRow row is left out, so its box may hold anything here; it is also the row
    // whose label is expected in kDim.
    for (int row = 0; row < layout::kPanelRows; ++row)
        if (row != layout::kPanelDgVoiceRow)
            ExpectBackground(main(), layout::PanelValueBox(row),
                             "panel row " + std::to_string(row));
    ExpectBackground(main(), layout::kNameClear, "NAME");
    ExpectBackground(main(), layout::kOctaveClear, "OCTAVE");
    ExpectBackground(main(), layout::kStatusClear, "STATUS");
    ExpectBackground(main(), layout::kRowNumberColumn, "row numbers");
    for (int column = 0; column < layout::kTrackColumns; ++column)
        ExpectBackground(main(), layout::TrackColumn(column), "track " + std::to_string(column));

    // These constants are screen coordinates, and toWidget moves them to where the same area lies
    // in the widget picture. Without it the check would read other pixels.
    const layout::WidgetArea& files = layout::kFilesBox;
    ExpectBackground(widget(), files.toWidget(layout::kFileMaskClear), "mask");
    ExpectBackground(widget(), files.toWidget(layout::kFileListClear), "file list");
    ExpectBackground(widget(), files.toWidget(layout::kFileNameClear), "file name");

    const layout::WidgetArea& settings = layout::kSettingsPanel;
    // RectAt takes the top left corner and a size: (123, 5, 24, 5) is {123, 5, 146, 9}, which the
    // panel's shift of -2 and +81 turns into {121, 86, 144, 90}. The width 24 is six characters of
    // four pixels.
    ExpectBackground(widget(), settings.toWidget(RectAt(123, 5, 24, 5)), "SBPORT label");
    ExpectBackground(widget(), settings.toWidget(RectAt(123, 14, 20, 5)), "SPEED label");
    for (int row = 0; row < 2; ++row)
        ExpectBackground(widget(), settings.toWidget(layout::SettingsValueBox(0, row)),
                         "settings value " + std::to_string(row));

    // No toWidget here: the instrument panel has the same place on the screen and in the widget
    // picture, so its rectangles serve for both.
    for (int side : {layout::kInstrumentLeft, layout::kInstrumentRight})
        for (int row = 0; row < layout::kInstrumentRows; ++row)
            ExpectBackground(
                widget(), layout::InstrumentValueBox(side, row),
                "instrument value " + std::to_string(side) + "/" + std::to_string(row));

    // Up to four centred message lines of fifteen characters at scale 2.
    const layout::WidgetArea& dialog = layout::kDialogWindow;
    // At scale 2 a character takes 8 pixels, so half a line is 4 pixels per character: 60 for
    // fifteen. The box then runs from centre - 60 to centre + 58 and covers the 118 pixels such a
    // line can draw, 120 less the gap after its last character.
    const int half = layout::kDialogLineCharacters * 4;
    ExpectBackground(widget(),
                     dialog.toWidget(Rect{
                         layout::kDialogCentreX - half, layout::kDialogMessageMiddleY - 9,
                         layout::kDialogCentreX + half - 2, layout::kDialogMessageMiddleY + 13}),
                     "dialog message");
}

TEST_F(Pictures, DialogTitleGoesOnAUniformBar) {
    const layout::WidgetArea& dialog = layout::kDialogWindow;
    const int half = layout::kDialogLineCharacters * 4;
    const Rect title =
        dialog.toWidget(Rect{layout::kDialogCentreX - half, layout::kDialogTitleY,
                             layout::kDialogCentreX + half - 2, layout::kDialogTitleY + 4});
    // The bar's colour is not fixed by the test: the top left pixel supplies it and the rest of
    // the title's space must match. It has to differ from the text colour, or a title would be
    // invisible.
    const uint8_t bar = widget().at(title.left, title.top);
    EXPECT_NE(bar, layout::colour::kText);
    for (int y = title.top; y <= title.bottom; ++y)
        for (int x = title.left; x <= title.right; ++x)
            ASSERT_EQ(widget().at(x, y), bar);
}

TEST_F(Pictures, LabelsAreDrawnWithTheTinyFontInTheirPlaces) {
    // Button labels in black, which a highlight turns into yellow.
    for (int item = 0; item < layout::kMenuLabelledItems; ++item) {
        // Items are numbered along the rows, so the quotient is the row and the remainder the
        // column. Searching the highlight rectangle and not the whole zone makes sure the label
        // lies where a highlight can reach it.
        const Rect face =
            layout::MenuHighlight(item / layout::kMenuColumns, item % layout::kMenuColumns);
        EXPECT_TRUE(TextWithin(main(), face, layout::kMenuLabels[item], ink::kBlack))
            << layout::kMenuLabels[item];
    }
    for (int device = 1; device <= layout::kDeviceCount; ++device)
        EXPECT_TRUE(TextWithin(main(), layout::DeviceHighlight(device),
                               layout::kDeviceLabels[device - 1], ink::kBlack))
            << layout::kDeviceLabels[device - 1];
    // Panel labels on their row, left of the value box.
    for (int row = 0; row < layout::kPanelRows; ++row) {
        const Rect zone = layout::PanelRow(row);
        // The right bound is inclusive, so left - 2 keeps one free column between label and box:
        // for row 7, whose box starts at 75, the label must end by column 73.
        const Rect left_part{zone.left, zone.top, layout::PanelValueBox(row).left - 2, zone.bottom};
        const uint8_t colour = row == layout::kPanelDgVoiceRow ? ink::kDim : ink::kWhite;
        EXPECT_TRUE(TextWithin(main(), left_part, layout::kPanelLabels[row], colour))
            << layout::kPanelLabels[row];
    }
    // The last argument doubles the width only: TextAt still expects five rows, and NAME at scale
    // 2 needs (4 * 4 - 1) * 2 = 30 columns.
    EXPECT_TRUE(
        TextWithin(main(), {0, 99, layout::kNameClear.left - 2, 108}, "NAME", ink::kWhite, 2));
    EXPECT_TRUE(
        TextWithin(main(), {0, 109, layout::kStatusClear.left - 2, 118}, "STATUS", ink::kWhite, 2));
    EXPECT_TRUE(TextWithin(main(),
                           {layout::kNameField.right + 1, 99, layout::kOctaveClear.left - 2, 108},
                           "OCTAVE", ink::kWhite));

    const layout::WidgetArea& files = layout::kFilesBox;
    const layout::WidgetArea& dialog = layout::kDialogWindow;
    const struct {
        Rect where;
        std::string_view text;
    } widget_labels[] = {
        {dialog.toWidget(layout::kDialogOk), "OK"},
        {dialog.toWidget(layout::kDialogCancel), "CANCEL"},
        {files.toWidget(layout::kFileOk), "OK"},
        {files.toWidget(layout::kFileCancel), "CANCEL"},
        {files.toWidget(layout::kFileParentButton), ".."},
        {files.toWidget(layout::kFileRootButton), "\\"},
        {layout::kExitButtonImage, "EXIT"},
        {layout::kInstrumentTest, "TEST"},
        {layout::kInstrumentTitle, "FM SYNTHESIZER"},
    };
    for (const auto& label : widget_labels)
        EXPECT_TRUE(TextWithin(widget(), label.where, label.text, ink::kBlack)) << label.text;
    for (int row = 0; row < layout::kDriveRows; ++row)
        for (int column = 0; column < layout::kDriveColumns; ++column) {
            // The letters run across and then down, two to a row: row 0 holds A and B, and row 5,
            // column 1 gives 'A' + 11 = L. The second element ends the string for TextWithin and
            // the message.
            const char letter[2] = {static_cast<char>('A' + 2 * row + column), 0};
            EXPECT_TRUE(TextWithin(widget(), files.toWidget(layout::DriveButton(row, column)),
                                   letter, ink::kBlack))
                << letter;
        }
    for (int side : {layout::kInstrumentLeft, layout::kInstrumentRight})
        for (int row = 0; row < layout::kInstrumentRows; ++row) {
            const Rect box = layout::InstrumentValueBox(side, row);
            // The right-hand search begins one column past a left-hand arrow of the same row.
            // Starting at 0 there would let a left-hand label with the same text pass for a
            // missing right-hand one.
            const int from =
                side == layout::kInstrumentLeft ? 0 : layout::InstrumentArrow(0, row, 1).right + 1;
            const std::string_view text = side == layout::kInstrumentLeft
                                              ? layout::kInstrumentLeftLabels[row]
                                              : layout::kInstrumentRightLabels[row];
            EXPECT_TRUE(TextWithin(widget(), {from, box.top - 2, box.left - 2, box.bottom + 2},
                                   text, ink::kWhite))
                << text;
        }
}

// Each window's outline runs exactly along its area, so a screen that copies the area gets the
// whole window and nothing of its neighbours.
TEST_F(Pictures, WindowsOutlineTheirAreas) {
    for (const layout::WidgetArea* area : {&layout::kFilesBox, &layout::kDialogWindow,
                                           &layout::kSettingsPanel, &layout::kInstrumentPanel}) {
        const Rect r = area->source;
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top));
        // Both loops read the corners. The files box and the dialog window share a column of the
        // picture, which suits both because each wants kOutline there.
        for (int x = r.left; x <= r.right; ++x) {
            ASSERT_EQ(widget().at(x, r.top), ink::kOutline) << x;
            ASSERT_EQ(widget().at(x, r.bottom), ink::kOutline) << x;
        }
        for (int y = r.top; y <= r.bottom; ++y) {
            ASSERT_EQ(widget().at(r.left, y), ink::kOutline) << y;
            ASSERT_EQ(widget().at(r.right, y), ink::kOutline) << y;
        }
    }
    // Inside the outline of a window laid over the screen: its raised bevel.
    for (const layout::WidgetArea* area :
         {&layout::kFilesBox, &layout::kDialogWindow, &layout::kSettingsPanel}) {
        // Two opposite corners, one pixel inside the outline, stand for the whole bevel. The
        // instrument panel is not asked for one.
        const Rect r = area->source;
        EXPECT_EQ(widget().at(r.left + 1, r.top + 1), ink::kBevelLight);
        EXPECT_EQ(widget().at(r.right - 1, r.bottom - 1), ink::kBevelDark);
    }
}

// A raised face: light top and left edges, dark bottom and right ones; whatever the zone holds
// beyond the face is its drop shadow. So a button never leaks out of its click zone.
void ExpectButton(const Picture& picture, Rect zone, Rect face, const std::string& what) {
    SCOPED_TRACE(what);
    // The light edges stop one pixel short: the top right and bottom left corners belong to the
    // dark edges, whose loops below run over the full length. A failed ASSERT leaves only this
    // function, so the calling test goes on to its next button.
    for (int x = face.left; x < face.right; ++x)
        ASSERT_EQ(picture.at(x, face.top), ink::kBevelLight) << x;
    for (int y = face.top; y < face.bottom; ++y)
        ASSERT_EQ(picture.at(face.left, y), ink::kBevelLight) << y;
    for (int x = face.left; x <= face.right; ++x)
        ASSERT_EQ(picture.at(x, face.bottom), ink::kBevelDark) << x;
    for (int y = face.top; y <= face.bottom; ++y)
        ASSERT_EQ(picture.at(face.right, y), ink::kBevelDark) << y;
    // For device 6 the zone is {105, 50, 119, 58} and the face {105, 50, 118, 57}, so column 119
    // and row 58 must be kOutline. When zone and face are equal, nothing is left to check.
    for (int y = zone.top; y <= zone.bottom; ++y)
        for (int x = zone.left; x <= zone.right; ++x)
            if (!face.contains(x, y)) {
                ASSERT_EQ(picture.at(x, y), ink::kOutline) << x << "," << y;
            }
}

TEST_F(Pictures, ButtonsFillTheirZones) {
    for (int item = 0; item < layout::kMenuLabelledItems; ++item) {
        const int row = item / layout::kMenuColumns;
        const int column = item % layout::kMenuColumns;
        ExpectButton(main(), layout::MenuButton(row, column), layout::MenuHighlight(row, column),
                     std::string(layout::kMenuLabels[item]));
    }
    for (int device = 1; device <= layout::kDeviceCount; ++device)
        ExpectButton(main(), layout::DeviceButton(device), layout::DeviceHighlight(device),
                     std::string(layout::kDeviceLabels[device - 1]));
    // The icons and the widget buttons below pass one rectangle as both zone and face, so the
    // bevel has to lie on the zone's very edge, with no shadow.
    for (int icon = 0; icon < layout::kToggleIcons; ++icon)
        ExpectButton(main(), layout::ToggleIcon(icon), layout::ToggleIcon(icon),
                     "icon " + std::to_string(icon));

    const layout::WidgetArea& files = layout::kFilesBox;
    const layout::WidgetArea& dialog = layout::kDialogWindow;
    const Rect widget_buttons[] = {
        dialog.toWidget(layout::kDialogOk),
        dialog.toWidget(layout::kDialogCancel),
        files.toWidget(layout::kFileOk),
        files.toWidget(layout::kFileCancel),
        files.toWidget(layout::kFileParentButton),
        files.toWidget(layout::kFileRootButton),
        files.toWidget(layout::kFileScrollDown),
        layout::kExitButtonImage,
        layout::kInstrumentTitle,
        layout::kInstrumentTest,
    };
    for (const Rect& button : widget_buttons)
        ExpectButton(
            widget(), button, button,
            "widget button at " + std::to_string(button.left) + "," + std::to_string(button.top));
}

// The glyph inside an arrow button: one line per row, widening downwards for an up arrow.
void ExpectArrow(const Picture& picture, Rect zone, int arrow, const std::string& what) {
    SCOPED_TRACE(what);
    // The bevel is checked here, with the zone as its own face, because the count below skips that
    // outer ring and would not notice a damaged edge.
    ExpectButton(picture, zone, zone, what);
    std::vector<int> widths;
    for (int y = zone.top + 1; y < zone.bottom; ++y) {
        int width = 0;
        for (int x = zone.left + 1; x < zone.right; ++x)
            if (picture.at(x, y) != ink::kBackground) ++width;
        // Empty rows are dropped, so the glyph may sit at any height in the button.
        if (width > 0) widths.push_back(width);
    }
    // With fewer than two rows there would be nothing to compare, and an empty button would pass.
    ASSERT_GE(widths.size(), 2u);
    // The change must be strict: widths 1, 3, 5 pass for an up arrow, while 1, 3, 3 fail.
    for (size_t i = 1; i < widths.size(); ++i) {
        if (arrow == layout::kArrowUp)
            EXPECT_GT(widths[i], widths[i - 1]);
        else
            EXPECT_LT(widths[i], widths[i - 1]);
    }
}

TEST_F(Pictures, ArrowsPointTheirWayInsideTheirZones) {
    for (int arrow : {layout::kArrowUp, layout::kArrowDown}) {
        for (int row = 0; row < layout::kPanelRows; ++row)
            ExpectArrow(main(), layout::PanelArrow(row, arrow), arrow,
                        "panel row " + std::to_string(row));
        for (int column = 0; column < layout::kSettingsColumns; ++column)
            for (int row = 0; row < layout::kSettingsRows; ++row)
                ExpectArrow(
                    widget(),
                    layout::kSettingsPanel.toWidget(layout::SettingsArrow(column, row, arrow)),
                    arrow, "settings " + std::to_string(column) + "/" + std::to_string(row));
        for (int side : {layout::kInstrumentLeft, layout::kInstrumentRight})
            for (int row = 0; row < layout::kInstrumentRows; ++row)
                ExpectArrow(widget(), layout::InstrumentArrow(side, row, arrow), arrow,
                            "instrument " + std::to_string(side) + "/" + std::to_string(row));
    }
    ExpectArrow(widget(), layout::kFilesBox.toWidget(layout::kFileScrollDown), layout::kArrowDown,
                "scroll down");
}

// Each column of the pattern window sits in a well whose edges fall in the gaps between them.
TEST_F(Pictures, PatternColumnsSitInWellsAtTheirPositions) {
    std::vector<Rect> columns = {layout::kRowNumberColumn};
    for (int column = 0; column < layout::kTrackColumns; ++column)
        columns.push_back(layout::TrackColumn(column));
    for (const Rect& column : columns) {
        SCOPED_TRACE(column.left);
        // A well is sunken, so its edges are the reverse of a button's: dark on the left, light on
        // the right. For the row numbers, {4, 131, 11, 196}, that is x = 3 from y = 130 to 196 and
        // x = 12 from 131 to 197.
        for (int y = column.top - 1; y <= column.bottom; ++y)
            EXPECT_EQ(main().at(column.left - 1, y), ink::kBevelDark) << y;
        for (int y = column.top; y <= column.bottom + 1; ++y)
            EXPECT_EQ(main().at(column.right + 1, y), ink::kBevelLight) << y;
    }
}

}  // namespace
}  // namespace voxar::ui

// The main screen: status panel, device column, menu, logo, meters, NAME / OCTAVE / STATUS rows
// and the pattern area with its header, toggle icons and empty grid.
#include "logo.h"
#include "palette.h"
#include "pictures.h"
#include "widgets.h"

namespace voxar::artwork {

namespace layout = ui::layout;

namespace {

constexpr uint8_t kLabel = ink::kWhite;

void DrawStatusPanel(Canvas& canvas) {
    for (int row = 0; row < layout::kPanelRows; ++row) {
        const Rect zone = layout::PanelRow(row);
        const bool inert = row == layout::kPanelDgVoiceRow;
        // Each row a flat plate up to the arrows, separated by a light and a dark line.
        const Rect plate{zone.left, zone.top, layout::PanelArrow(row, layout::kArrowUp).left - 1,
                         zone.bottom};
        canvas.horizontalLine(plate.left, plate.right, plate.top, ink::kBevelLight);
        canvas.horizontalLine(plate.left, plate.right, plate.bottom, ink::kBevelDark);
        const Rect box = layout::PanelValueBox(row);
        canvas.text({4, box.top}, layout::kPanelLabels[static_cast<size_t>(row)],
                    inert ? ink::kDim : kLabel);
        ValueBox(canvas, box);
        if (inert) canvas.text(box.origin(), "---", ink::kDim);
        for (int arrow : {layout::kArrowUp, layout::kArrowDown})
            ArrowButton(canvas, layout::PanelArrow(row, arrow),
                        arrow == layout::kArrowUp ? Arrow::kUp : Arrow::kDown,
                        inert ? ink::kDim : ink::kBlack);
    }
}

void DrawDeviceColumn(Canvas& canvas) {
    for (int device = 1; device <= layout::kDeviceCount; ++device)
        Button(canvas, layout::DeviceButton(device), layout::DeviceHighlight(device),
               layout::kDeviceLabels[static_cast<size_t>(device - 1)]);
}

void DrawMenu(Canvas& canvas) {
    for (int item = 0; item < layout::kMenuLabelledItems; ++item) {
        const int row = item / layout::kMenuColumns;
        const int column = item % layout::kMenuColumns;
        Button(canvas, layout::MenuButton(row, column), layout::MenuHighlight(row, column),
               layout::kMenuLabels[static_cast<size_t>(item)]);
    }
    // Rows 3 and 4 carry no buttons: the logo fills them.
    const Rect first_blank = layout::MenuButton(3, 0);
    const Rect last_blank = layout::MenuButton(layout::kMenuRows - 1, layout::kMenuColumns - 1);
    DrawLogo(canvas, {first_blank.left + 1, first_blank.top, last_blank.right - 1,
                      layout::MeterBar(1).top - 5});
}

void DrawMeters(Canvas& canvas) {
    const Rect first = layout::MeterBar(1);
    const Rect last = layout::MeterBar(layout::kMeterBars);
    // A housing around all bars, each bar in a well of its own.
    SunkenBox(canvas, {first.left - 2, first.top - 2, last.right + 2, last.bottom + 2});
    for (int bar = 1; bar <= layout::kMeterBars; ++bar) {
        const Rect rect = layout::MeterBar(bar);
        SunkenBox(canvas, rect);
        for (int y = rect.top; y <= rect.bottom; ++y) {
            const int band = (rect.bottom - y) / layout::kMeterBandHeight;
            canvas.horizontalLine(rect.left, rect.right, y,
                                  static_cast<uint8_t>(layout::MeterFirstEntry(bar) + band));
        }
    }
}

void DrawNameAndStatusRows(Canvas& canvas) {
    const Rect name = layout::kNameClear;
    canvas.text({4, name.top}, "NAME", kLabel, 2);
    ValueBox(canvas, name);

    const Rect octave = layout::kOctaveClear;
    constexpr std::string_view kOctaveLabel = "OCTAVE";
    canvas.text({octave.left - 5 - TextWidth(kOctaveLabel), octave.top}, kOctaveLabel, kLabel);
    ValueBox(canvas, octave);

    const Rect status = layout::kStatusClear;
    canvas.text({4, status.top}, "STATUS", kLabel, 2);
    ValueBox(canvas, status);
}

// Pictograms of the three display switches, in the 9x5 inside of an 11x7 icon.
void DrawToggleIcons(Canvas& canvas) {
    for (int icon = 0; icon < layout::kToggleIcons; ++icon) {
        const Rect rect = layout::ToggleIcon(icon);
        RaisedFace(canvas, rect);
        const int x = rect.left + 2;
        const int y = rect.top + 1;
        switch (icon) {
            case 0:  // meters: bars of rising height
                for (int bar = 0; bar < 4; ++bar)
                    canvas.fill({x + 2 * bar, y + 4 - bar, x + 2 * bar, y + 4}, ink::kBlack);
                break;
            case 1:  // numbers
                canvas.text({x, y}, "00", ink::kBlack);
                break;
            default:  // pattern view: rows of cells
                for (int line = 0; line < 5; line += 2)
                    canvas.horizontalLine(x, x + 6, y + line, ink::kBlack);
                break;
        }
    }
}

void DrawPatternArea(Canvas& canvas) {
    const Rect area = layout::kPatternArea;
    canvas.fill(area, ink::kOutline);
    canvas.fill({area.left + 1, area.top + 1, area.right - 1, area.bottom - 1}, ink::kBackground);
    canvas.horizontalLine(area.left + 1, area.right - 1, area.top + 1, ink::kBevelLight);

    // Header: a caption at the left, the display switches at the right.
    const Rect icons{layout::ToggleIcon(0).left, layout::ToggleIcon(0).top,
                     layout::ToggleIcon(layout::kToggleIcons - 1).right,
                     layout::ToggleIcon(0).bottom};
    canvas.text({layout::kRowNumberColumn.left, icons.top + 1}, "PATTERN", ink::kYellow);
    constexpr std::string_view kShow = "SHOW";
    canvas.text({icons.left - 5 - TextWidth(kShow), icons.top + 1}, kShow, kLabel);
    DrawToggleIcons(canvas);

    // The empty grid: a well for the row numbers and one for each track column.
    SunkenBox(canvas, layout::kRowNumberColumn);
    for (int column = 0; column < layout::kTrackColumns; ++column)
        SunkenBox(canvas, layout::TrackColumn(column));
    // The cursor row is always the sixth: marked at the right end of the grid.
    const Rect last = layout::TrackColumn(layout::kTrackColumns - 1);
    canvas.text({last.right + 3, layout::kPatternCursorY}, "\x11", ink::kYellow);
}

}  // namespace

Canvas DrawMainPicture() {
    Canvas canvas(ink::kBackground);
    DrawStatusPanel(canvas);
    DrawDeviceColumn(canvas);
    DrawMenu(canvas);
    DrawMeters(canvas);
    DrawNameAndStatusRows(canvas);
    DrawPatternArea(canvas);
    return canvas;
}

}  // namespace voxar::artwork

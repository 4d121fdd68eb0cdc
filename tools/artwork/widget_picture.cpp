// The widget picture: the files box, the two-button window, the settings panel and the FM
// instrument editor panel, each drawn where its screen copies it from, with its controls placed
// through the screen positions the program clicks and writes.
#include "palette.h"
#include "pictures.h"
#include "widgets.h"

namespace voxar::artwork {

namespace layout = ui::layout;

namespace {

constexpr uint8_t kLabel = ink::kWhite;

void DrawFilesBox(Canvas& canvas) {
    const layout::WidgetArea& box = layout::kFilesBox;
    auto in_box = [&](Rect screen) { return box.toWidget(screen); };
    WindowFrame(canvas, box.source);
    TitleBar(canvas,
             {box.source.left + 2, box.source.top + 2, box.source.right - 2, box.source.top + 10},
             "FILES BOX");

    ValueBox(canvas, in_box(layout::kFileMaskClear));
    Button(canvas, in_box(layout::kFileParentButton), "..");
    Button(canvas, in_box(layout::kFileRootButton), "\\");
    ValueBox(canvas, in_box(layout::kFileListClear));

    // Scroll up: its zone reaches down over the first drive rows, which it wins; the button is
    // drawn above the drive letters so that all twelve stay readable.
    const Rect scroll_up = in_box(layout::kFileScrollUp);
    const Rect first_drive = in_box(layout::DriveButton(0, 0));
    const Rect last_drive = in_box(layout::DriveButton(layout::kDriveRows - 1, 1));
    ArrowButton(canvas, {scroll_up.left, scroll_up.top, scroll_up.right, first_drive.top - 3},
                Arrow::kUp);
    SunkenBox(canvas, {first_drive.left, first_drive.top - 1, last_drive.right, last_drive.bottom});
    for (int row = 0; row < layout::kDriveRows; ++row)
        for (int column = 0; column < layout::kDriveColumns; ++column) {
            const Rect drive = in_box(layout::DriveButton(row, column));
            const char letter[2] = {static_cast<char>('A' + 2 * row + column), 0};
            canvas.text({drive.left, drive.top}, letter, ink::kBlack);
        }
    ArrowButton(canvas, in_box(layout::kFileScrollDown), Arrow::kDown);

    const Rect name = in_box(layout::kFileNameClear);
    ValueBox(canvas, name);
    canvas.text({name.right + 5, name.top}, "FILE NAME", kLabel);
    Button(canvas, in_box(layout::kFileOk), "OK");
    Button(canvas, in_box(layout::kFileCancel), "CANCEL");
}

void DrawDialogWindow(Canvas& canvas) {
    const layout::WidgetArea& window = layout::kDialogWindow;
    const Rect frame = window.source;
    WindowFrame(canvas, frame);
    // The title (scale 2) goes at y 65 on the screen: the bar keeps a line above and below it.
    const int title_top = window.toWidget(Point{0, layout::kDialogTitleY}).y;
    TitleBar(canvas, {frame.left + 2, title_top - 2, frame.right - 2, title_top + 6}, "");
    // A fifteen-character message line spans the whole inside of the window, so the message
    // area is plain background; a groove sets the buttons apart.
    const Rect ok = window.toWidget(layout::kDialogOk);
    canvas.horizontalLine(frame.left + 3, frame.right - 3, ok.top - 4, ink::kBevelDark);
    canvas.horizontalLine(frame.left + 3, frame.right - 3, ok.top - 3, ink::kBevelLight);
    Button(canvas, ok, "OK");
    Button(canvas, window.toWidget(layout::kDialogCancel), "CANCEL");
}

void DrawSettingsPanel(Canvas& canvas) {
    const layout::WidgetArea& panel = layout::kSettingsPanel;
    WindowFrame(canvas, panel.source);
    for (int column = 0; column < layout::kSettingsColumns; ++column) {
        for (int row = 0; row < layout::kSettingsRows; ++row) {
            // Only SBPORT and SPEED work; the program writes their labels itself.
            const bool used = column == 0 && row < 2;
            ValueBox(canvas, panel.toWidget(layout::SettingsValueBox(column, row)));
            const Point label = panel.toWidget(layout::SettingsLabel(column, row));
            if (!used) canvas.text(label, "-----", ink::kDim);
            for (int arrow : {layout::kArrowUp, layout::kArrowDown})
                ArrowButton(canvas, panel.toWidget(layout::SettingsArrow(column, row, arrow)),
                            arrow == layout::kArrowUp ? Arrow::kUp : Arrow::kDown,
                            used ? ink::kBlack : ink::kDim);
        }
        if (column > 0) {
            const int x = panel.toWidget(layout::SettingsLabel(column, 0)).x - 2;
            canvas.verticalLine(x, panel.source.top + 2, panel.source.bottom - 2, ink::kBevelDark);
            canvas.verticalLine(x + 1, panel.source.top + 2, panel.source.bottom - 2,
                                ink::kBevelLight);
        }
    }
}

void DrawInstrumentPanel(Canvas& canvas) {
    const layout::WidgetArea& panel = layout::kInstrumentPanel;
    const Rect area = panel.source;
    canvas.fill(area, ink::kOutline);
    canvas.fill({area.left + 1, area.top + 1, area.right - 1, area.bottom - 1}, ink::kBackground);
    canvas.horizontalLine(area.left + 1, area.right - 1, area.top + 1, ink::kBevelLight);

    Button(canvas, layout::kExitButtonImage, "EXIT");
    Button(canvas, layout::kInstrumentTitle, "FM SYNTHESIZER");
    Button(canvas, layout::kInstrumentTest, "TEST");

    for (int side : {layout::kInstrumentLeft, layout::kInstrumentRight}) {
        const auto& labels = side == layout::kInstrumentLeft ? layout::kInstrumentLeftLabels
                                                             : layout::kInstrumentRightLabels;
        for (int row = 0; row < layout::kInstrumentRows; ++row) {
            const Rect box = layout::InstrumentValueBox(side, row);
            const std::string_view label = labels[static_cast<size_t>(row)];
            canvas.text({box.left - 4 - TextWidth(label), box.top}, label, kLabel);
            ValueBox(canvas, box);
            for (int arrow : {layout::kArrowUp, layout::kArrowDown})
                ArrowButton(canvas, layout::InstrumentArrow(side, row, arrow),
                            arrow == layout::kArrowUp ? Arrow::kUp : Arrow::kDown);
        }
    }

    // The right half, SAMPLE / DIGITAL INSTRUMENT, has no function: drawn dimmed.
    const int divider = layout::kInstrumentTest.right + 2;
    canvas.verticalLine(divider, area.top + 2, area.bottom - 1, ink::kBevelDark);
    canvas.verticalLine(divider + 1, area.top + 2, area.bottom - 1, ink::kBevelLight);
    const Rect title{divider + 4, layout::kInstrumentTitle.top, area.right - 3,
                     layout::kInstrumentTitle.bottom};
    RaisedFace(canvas, title);
    canvas.text(CentredText({title.left, title.top + 1, title.right, title.bottom - 1},
                            "DIGITAL INSTRUMENT"),
                "DIGITAL INSTRUMENT", ink::kDim);

    const int top = layout::InstrumentArrow(layout::kInstrumentLeft, 0, 0).top;
    canvas.text({title.left, top + 2}, "SAMPLE", ink::kDim);
    const Rect wave{title.left + 1, top + 9, title.right - 1, top + 38};
    SunkenBox(canvas, wave, ink::kDisplay);
    for (int x = wave.left; x <= wave.right; x += 8)
        canvas.verticalLine(x, wave.top, wave.bottom, ink::kGridLine);
    canvas.horizontalLine(wave.left, wave.right, (wave.top + wave.bottom) / 2, ink::kWave);

    constexpr std::string_view kInert[] = {"VOLUME", "LENGTH", "LOOP", "REPEAT"};
    for (int i = 0; i < 4; ++i) {
        const int x = title.left + (i % 2) * 78;
        const int y = wave.bottom + 5 + (i / 2) * 9;
        canvas.text({x, y + 2}, kInert[i], ink::kDim);
        const Rect box = RectAt(x + 30, y + 2, 12, 5);
        ValueBox(canvas, box);
        canvas.text(box.origin(), "---", ink::kDim);
        for (int arrow = 0; arrow < 2; ++arrow) {
            const Rect button = RectAt(x + 46 + 12 * arrow, y, 12, 9);
            ArrowButton(canvas, button, arrow == 0 ? Arrow::kUp : Arrow::kDown, ink::kDim);
        }
    }
}

}  // namespace

Canvas DrawWidgetPicture() {
    Canvas canvas(ink::kBackground);
    DrawInstrumentPanel(canvas);
    DrawSettingsPanel(canvas);
    // The window after the files box: they share column 118, both outline it.
    DrawFilesBox(canvas);
    DrawDialogWindow(canvas);
    return canvas;
}

}  // namespace voxar::artwork

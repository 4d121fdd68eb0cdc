#include "monkey/screen_reader.h"

#include "ui/screen_layout.h"

namespace voxar::monkey {

namespace layout = ui::layout;

namespace {

constexpr uint32_t kScreenBase = uint32_t{state::segments::kScreen} * 16;
constexpr uint32_t kMainPicture = uint32_t{state::segments::kMainPicture} * 16;
constexpr uint32_t kWidgetPicture = uint32_t{state::segments::kWidgetPicture} * 16;
constexpr int kPointerWidth = 8, kPointerHeight = 11;
// A window is up when nearly all of a part of it shows as the picture has it: text drawn over it
// and the pointer (skipped where the program last put it) change only a little.
constexpr double kAgreement = 0.9;

class Compare {
  public:
    // The pointer may stand up to a key step (5 pixels) from the position the record holds.
    Compare(const pc::Pc& pc, const state::AppState& state)
        : memory_(pc.memory()),
          pointer_(layout::RectAt(state.MouseX - 5, state.MouseY - 5, kPointerWidth + 10,
                                  kPointerHeight + 10)) {}

    // Whether the screen rectangle shows the picture's rectangle at `from` (XOR-ed with `mask`).
    bool Shows(layout::Rect on_screen, uint32_t picture, layout::Point from,
               uint8_t mask = 0) const {
        int same = 0, counted = 0;
        for (int y = on_screen.top; y <= on_screen.bottom; ++y) {
            for (int x = on_screen.left; x <= on_screen.right; ++x) {
                if (pointer_.contains(x, y)) continue;
                const int px = from.x + x - on_screen.left, py = from.y + y - on_screen.top;
                const uint8_t shown = Byte(kScreenBase, x, y);
                const uint8_t drawn = static_cast<uint8_t>(Byte(picture, px, py) ^ mask);
                ++counted;
                if (shown == drawn) ++same;
            }
        }
        return counted > 0 && same >= kAgreement * counted;
    }

    bool ShowsWidget(const layout::WidgetArea& area, layout::Rect on_screen) const {
        return Shows(on_screen, kWidgetPicture, area.toWidget(on_screen.origin()));
    }

  private:
    uint8_t Byte(uint32_t base, int x, int y) const {
        return memory_.read8(base + static_cast<uint32_t>(y * layout::kScreenWidth + x));
    }

    const pc::Memory& memory_;
    layout::Rect pointer_;
};

int HighlightedItem(const Compare& compare) {
    for (int item = 0; item < layout::kMenuLabelledItems; ++item) {
        const layout::Rect r = layout::MenuHighlight(item / 5, item % 5);
        if (compare.Shows(r, kMainPicture, r.origin(), layout::colour::kHighlightXor)) return item;
    }
    return -1;
}

Screen DialogKind(int item) {
    switch (item) {
        case 4:
            return Screen::kQuitQuestion;
        case 11:
            return Screen::kModuleMessage;
        case 12:
            return Screen::kSamplesQuestion;
        default:
            return Screen::kOtherDialog;
    }
}

Screen ByItem(int item, bool reads_mouse) {
    switch (item) {
        case -1:
            return reads_mouse ? Screen::kMain : Screen::kNameEdit;
        case 0:
            return Screen::kPlaySong;
        case 1:
            return Screen::kPlayPattern;
        case 3:
            return Screen::kHelp;
        case 5:
            return Screen::kPatternEditor;
        case 6:
            return reads_mouse ? Screen::kInstrumentEditor : Screen::kKeyboardTest;
        default:
            return Screen::kBusy;
    }
}

// The program's own pointer stands drawn (its shape's pixels set to FFh) while it waits in its
// event poll; a line input never draws it. A key just taken may have moved the position by up to
// 5 pixels before the pointer is drawn there, so the places around it count too.
bool PointerShown(const pc::Pc& pc, const state::AppState& state) {
    constexpr int kLargestKeyStep = 5;
    const auto drawn_at = [&](int x, int y) {
        if (x < 0 || y < 0) return false;
        if (x + kPointerWidth > layout::kScreenWidth || y + kPointerHeight > layout::kScreenHeight)
            return true;  // at the edge it is one pixel: taken as shown
        for (int row = 0; row < kPointerHeight; ++row)
            for (int column = 0; column < kPointerWidth; ++column) {
                const auto i = static_cast<size_t>(kPointerWidth * (kPointerHeight + row) + column);
                const auto at = kScreenBase + static_cast<uint32_t>((y + row) * 320 + x + column);
                if (state.PointerImage[i] != 0 && pc.memory().read8(at) != 0xFF) return false;
            }
        return true;
    };
    for (int dy = -kLargestKeyStep; dy <= kLargestKeyStep; ++dy)
        for (int dx = -kLargestKeyStep; dx <= kLargestKeyStep; ++dx)
            if (drawn_at(state.MouseX + dx, state.MouseY + dy)) return true;
    return false;
}

}  // namespace

std::string_view ScreenName(Screen screen) {
    static constexpr std::array<std::string_view, kScreenCount> kNames = {"text",
                                                                          "main",
                                                                          "name-edit",
                                                                          "file-selector",
                                                                          "file-name",
                                                                          "quit-question",
                                                                          "samples-question",
                                                                          "module-message",
                                                                          "other-dialog",
                                                                          "pattern-editor",
                                                                          "instrument-editor",
                                                                          "keyboard-test",
                                                                          "play-song",
                                                                          "play-pattern",
                                                                          "help",
                                                                          "settings",
                                                                          "busy"};
    return kNames[static_cast<size_t>(screen)];
}

ScreenView ReadScreen(const pc::Pc& pc, const state::AppState& state, bool reads_mouse) {
    if (pc.vga().mode() != 0x13) return {Screen::kText, -1};
    // Without a mouse driver the program never calls it: the pointer on the screen tells instead.
    if (state.MousePresent == 0) reads_mouse = PointerShown(pc, state);
    const Compare compare(pc, state);
    const int item = HighlightedItem(compare);
    if (compare.ShowsWidget(layout::kDialogWindow, layout::kDialogOk) &&
        compare.ShowsWidget(layout::kDialogWindow, layout::kDialogCancel))
        return {DialogKind(item), item};
    if (compare.ShowsWidget(layout::kFilesBox, layout::kFileOk) &&
        compare.ShowsWidget(layout::kFilesBox, layout::kFileCancel))
        return {reads_mouse ? Screen::kFileSelector : Screen::kFileNameTyping, item};
    if (compare.ShowsWidget(layout::kSettingsPanel, layout::kSettingsPanel.onScreen()))
        return {Screen::kSettings, item};
    return {ByItem(item, reads_mouse), item};
}

}  // namespace voxar::monkey

/*
 * Makes random input scripts for driving the program's screens: a call of Next returns the text of
 * one event, built from commands such as click, key, type and wait, one to a line. Next notes the
 * state and how long the screen has stayed the same, then hands over to WayOut, Anything or the
 * method for the screen shown. Those methods draw a number, pick an action by its share and build
 * it from shared helpers for clicks, drags and keys. Next has to store the state first, because
 * the pointer helpers read it.
 */
#include "monkey/event_source.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/key_codes.h"
#include "ui/screen_layout.h"

namespace voxar::monkey {

namespace layout = ui::layout;

namespace {

// Menu items by how often a click on the main screen picks them (rows 3 and 4 have none).
constexpr std::array<int, layout::kMenuLabelledItems> kMenuWeights = {
    6,  // PLAY
    6,  // PATTERN
    3,  // CONFIG
    3,  // ABOUT
    2,  // QUIT
    7,  // EDIT
    7,  // INSTRUMEN
    7,  // LOAD VXR
    4,  // SAVE VXR
    4,  // LOAD TRAC
    4,  // SAVE TRAC
    4,  // LOAD MOD
    6,  // LOAD SPL
    4,  // SAVE SPL
    2,  // OPTIMIZE
};
// The letters of the note keys and the hexadecimal digits the pattern editor reads.
constexpr std::string_view kNoteKeys = "zsxdcvgbhnjmq2w3er5t6y7ui";
constexpr std::string_view kHexKeys = "0123456789abcdefABCDEF";
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcxyz_";

std::string Line(std::string_view command, int a, int b) {
    return std::string(command) + " " + std::to_string(a) + " " + std::to_string(b) + "\n";
}

}  // namespace

// The delay that ends a click, key or drag: 35% wait for idle, 55% wait 1 to 4 frames, 10% wait 5
// to 44. Here and below a roll is compared with rising limits, so an action's share is its limit
// less the one before it: 90 - 35 = 55.
std::string EventSource::Pause() {
    const uint64_t roll = Below(100);
    if (roll < 35) return "wait idle\n";
    if (roll < 90) return "wait " + std::to_string(1 + Below(4)) + "\n";
    return "wait " + std::to_string(5 + Below(40)) + "\n";
}

// Moves the pointer by keys alone, first sideways and then up or down, starting from the position
// in state_. A null click_key leaves out the final press, so the pointer only moves.
std::string EventSource::PointerKeys(int x, int y, const char* click_key) {
    std::string lines;
    // Covers a distance with as many five-pixel keys as fit and one-pixel keys for the rest. From
    // x = 100 to 112 the distance is 12: two presses of 6, then two of right.
    const auto steps = [&lines](int distance, const char* five, const char* one) {
        for (int i = 0; i < distance / 5; ++i)
            lines += std::string("key ") + five + "\n";
        for (int i = 0; i < distance % 5; ++i)
            lines += std::string("key ") + one + "\n";
    };
    // The target is held inside the 320 by 200 screen before the distance is taken, so a point
    // outside it costs no presses beyond the edge.
    const int dx = std::clamp(x, 0, 319) - state_->MouseX;
    const int dy = std::clamp(y, 0, 199) - state_->MouseY;
    steps(std::abs(dx), dx < 0 ? "4" : "6", dx < 0 ? "left" : "right");
    steps(std::abs(dy), dy < 0 ? "8" : "2", dy < 0 ? "up" : "down");
    if (click_key != nullptr) lines += std::string("key ") + click_key + "\n";
    return lines + Pause();
}

std::string EventSource::Click(int x, int y) {
    if (keyboard_pointer()) return PointerKeys(x, y, "home");
    return Line("click", std::clamp(x, 0, 319), std::clamp(y, 0, 199)) + Pause();
}

std::string EventSource::ClickIn(int left, int top, int right, int bottom) {
    // Both edges are included, hence the + 1: left 10 and right 19 give x from 10 to 19. x and y
    // are drawn in separate statements because two draws inside one argument list would have no
    // fixed order.
    const int x = left + static_cast<int>(Below(static_cast<uint64_t>(right - left + 1)));
    const int y = top + static_cast<int>(Below(static_cast<uint64_t>(bottom - top + 1)));
    return Click(x, y);
}

// The right button is pressed and released by separate commands with two frames between them; with
// the keyboard pointer the End key takes its place.
std::string EventSource::RightClick(int x, int y) {
    if (keyboard_pointer()) return PointerKeys(x, y, "end");
    return Line("move", x, y) + "down right\nwait 2\nup right\n" + Pause();
}

// The left button held on a point for a while (the arrows repeat), then let go.
std::string EventSource::Hold(int left, int top, int right, int bottom) {
    const int x = left + static_cast<int>(Below(static_cast<uint64_t>(right - left + 1)));
    const int y = top + static_cast<int>(Below(static_cast<uint64_t>(bottom - top + 1)));
    // The keyboard pointer has no button to hold down here, so the hold becomes a single click by
    // Home.
    if (keyboard_pointer()) return PointerKeys(x, y, "home");
    // Now and then long enough to run a field from one end to the other (a step every 6 frames).
    const uint64_t frames = Chance(10) ? 300 + Below(1500) : 3 + Below(120);
    return Line("move", x, y) + "down left\nwait " + std::to_string(frames) + "\nup left\n" +
           Pause();
}

// Down at one point, a few moves with the button held, up at the last.
std::string EventSource::Drag() {
    // With the keyboard pointer the drag shrinks to a move to one point, without a press.
    if (keyboard_pointer()) {
        const Point p = AnyPoint();
        return PointerKeys(p.x, p.y, nullptr);
    }
    // Chosen once and used for both down and up, so the button that was pressed is the one
    // released before the event ends.
    const auto button = Chance(80) ? "left" : "right";
    const Point start = AnyPoint();
    std::string lines = Line("move", start.x, start.y);
    lines += std::string("down ") + button + "\n";
    const uint64_t steps = 1 + Below(6);
    for (uint64_t i = 0; i < steps; ++i) {
        const Point p = AnyPoint();
        const uint64_t frames = Below(3);
        lines += Line("move", p.x, p.y) + "wait " + std::to_string(frames) + "\n";
    }
    return lines + "up " + button + "\n" + Pause();
}

std::string EventSource::Key(const std::string& word) {
    return "key " + word + "\n" + Pause();
}

std::string EventSource::AnyKey() {
    // Fetched once and kept as views for the rest of the run, so the text behind the names has to
    // live as long.
    static const std::vector<std::string_view> kNames = host::KeyNames();
    if (Chance(50)) return Key(std::string(kNames[Below(kNames.size())]));
    return Printable();
}

// One printable character other than the blank (which is the named key space).
std::string EventSource::Printable() {
    // '!' is 33 and the highest draw is 93, so the characters run from 33 to 126, the tilde; the
    // blank at 32 is left out.
    return Key(std::string(1, static_cast<char>('!' + Below(94))));
}

// Printable characters with now and then a Tab, as `type` sends them.
std::string EventSource::TypeText(int longest) {
    std::string text;
    const uint64_t length = 1 + Below(static_cast<uint64_t>(longest));
    for (uint64_t i = 0; i < length; ++i) {
        // Tab has 5%; a name character has 60% of the other 95%, which is 57% overall; the
        // remaining 38% range from blank to tilde.
        if (Chance(5))
            text.push_back('\t');
        else if (Chance(60))
            text.push_back(kNameCharacters[Below(kNameCharacters.size())]);
        else
            text.push_back(static_cast<char>(' ' + Below(95)));
    }
    if (text.front() == ' ') text.front() = 'A';  // `type` takes the text after one blank
    return "type " + text + "\n" + Pause();
}

// Any event at all, anywhere.
std::string EventSource::Anything() {
    // Serves as the fallback of the screen methods. It uses only the general helpers and calls no
    // screen method, so falling back on it cannot recurse. The shares are 30 click, 10 right
    // click, 10 drag, 10 plain move, 5 text, 5 wait and 30 key.
    const uint64_t roll = Below(100);
    if (roll < 30) {
        const Point p = AnyPoint();
        return Click(p.x, p.y);
    }
    if (roll < 40) {
        const Point p = AnyPoint();
        return RightClick(p.x, p.y);
    }
    if (roll < 50) return Drag();
    if (roll < 60) {
        const Point p = AnyPoint();
        return keyboard_pointer() ? PointerKeys(p.x, p.y, nullptr)
                                  : Line("move", p.x, p.y) + Pause();
    }
    if (roll < 65) return TypeText(12);
    if (roll < 70) return "wait " + std::to_string(1 + Below(200)) + "\n";
    return AnyKey();
}

std::string EventSource::Next(const ScreenView& view, const state::AppState& state) {
    // Borrowed, not copied: the pointer helpers read MouseX and MouseY through it, so it has to be
    // set before WayOut or a screen method runs.
    state_ = &state;
    // 0 on the first call after a change of screen, then one more per call; a short visit
    // elsewhere starts the count again. The chance of WayOut below is dwell_ / 200 with dwell_
    // capped at 100: 10% at 20, and 50% from 100 on.
    dwell_ = view.screen == last_ ? dwell_ + 1 : 0;
    last_ = view.screen;
    // Out of a screen it sits in: more and more likely, never for the main screen.
    if (view.screen != Screen::kMain && Below(200) < static_cast<uint64_t>(std::min(dwell_, 100)))
        return WayOut(view.screen);
    if (Chance(8)) return Anything();
    switch (view.screen) {
        case Screen::kMain:
            return Main(state);
        case Screen::kNameEdit:
            return NameEdit();
        case Screen::kFileSelector:
            return FileSelector();
        case Screen::kFileNameTyping:
            return FileName();
        case Screen::kQuitQuestion:
        case Screen::kSamplesQuestion:
        case Screen::kModuleMessage:
        case Screen::kOtherDialog:
            return Dialog(view.screen);
        case Screen::kPatternEditor:
            return PatternEditor();
        case Screen::kInstrumentEditor:
            return InstrumentEditor();
        case Screen::kKeyboardTest:
            return KeyboardTest();
        case Screen::kPlaySong:
        case Screen::kPlayPattern:
            return Play();
        case Screen::kHelp:
            return Help();
        case Screen::kSettings:
            return Settings();
        case Screen::kText:
        case Screen::kBusy:
            break;
    }
    // Text and busy screens get only waits here; keys reach them through WayOut and the 8% of
    // Anything above.
    return Chance(50) ? std::string("wait idle\n") : "wait " + std::to_string(1 + Below(8)) + "\n";
}

std::string EventSource::Main(const state::AppState& state) {
    // Without a song the loads are what opens one, with its instruments and patterns.
    if (state.OutputDevice == 0 && Chance(25)) {
        // The first argument counts groups of five items, so (1, 2) is item 7, LOAD VXR, and (2,
        // 1) is item 11, LOAD MOD, in the order of kMenuWeights.
        const layout::Rect r = Chance(50) ? layout::MenuButton(1, 2) : layout::MenuButton(2, 1);
        return ClickIn(r.left, r.top, r.right, r.bottom);
    }
    const uint64_t roll = Below(100);
    if (roll < 40) {
        int total = 0;
        for (int w : kMenuWeights)
            total += w;
        // A weighted pick: weights are taken off the draw until what is left falls inside the
        // current item's own weight. Of a total of 69, a draw of 14 leaves 8 after PLAY and 2
        // after PATTERN; 2 is under 3, so item 2, CONFIG, is clicked. The draw is below the total,
        // so the walk ends inside the table.
        int pick = static_cast<int>(Below(static_cast<uint64_t>(total)));
        int item = 0;
        while (pick >= kMenuWeights[static_cast<size_t>(item)])
            pick -= kMenuWeights[static_cast<size_t>(item++)];
        const layout::Rect r = layout::MenuButton(item / 5, item % 5);
        return ClickIn(r.left, r.top, r.right, r.bottom);
    }
    if (roll < 58) {
        // The panel's arrows; without a song only FM VOICE acts, so the device column comes
        // first then.
        if (state.OutputDevice == 0 && Chance(40)) {
            const layout::Rect r = layout::DeviceButton(1 + static_cast<int>(Below(6)));
            return ClickIn(r.left, r.top, r.right, r.bottom);
        }
        const int row = static_cast<int>(Below(layout::kPanelArrowRows));
        const layout::Rect r = layout::PanelArrow(row, static_cast<int>(Below(2)));
        return Chance(25) ? Hold(r.left, r.top, r.right, r.bottom)
                          : ClickIn(r.left, r.top, r.right, r.bottom);
    }
    if (roll < 63) {
        // Choosing the device that is on discards the song: seldom.
        const int device = 1 + static_cast<int>(Below(6));
        // The draw is 1 to 6, so this cannot apply while OutputDevice is 0.
        if (device == state.OutputDevice && Chance(40)) return Pause();
        const layout::Rect r = layout::DeviceButton(device);
        return ClickIn(r.left, r.top, r.right, r.bottom);
    }
    if (roll < 67) {
        const layout::Rect r = layout::ToggleIcon(static_cast<int>(Below(layout::kToggleIcons)));
        return ClickIn(r.left, r.top, r.right, r.bottom);
    }
    if (roll < 71) {
        const layout::Rect& r = layout::kNameField;
        return ClickIn(r.left, r.top, r.right, r.bottom);
    }
    if (roll < 80) {
        static constexpr std::string_view kShortcuts = "PELSpelsQq";
        return Key(std::string(1, kShortcuts[Below(kShortcuts.size())]));
    }
    if (roll < 85) {
        // The pointer keys, and Home and End, which click.
        static constexpr std::array<std::string_view, 12> kPointerKeys = {
            "up", "down", "left", "right", "8", "2", "4", "6", "kp8", "kp2", "home", "end"};
        return Key(std::string(kPointerKeys[Below(kPointerKeys.size())]));
    }
    if (roll < 90) {
        const Point p = AnyPoint();
        return Click(p.x, p.y);
    }
    return Anything();
}

std::string EventSource::NameEdit() {
    const uint64_t roll = Below(100);
    if (roll < 45) return Printable();
    if (roll < 65) return TypeText(10);
    if (roll < 75) return Key("backspace");
    // Printable leaves out the blank, so it is sent by its key name.
    if (roll < 80) return Key("space");
    if (roll < 88) return Key("enter");
    if (roll < 91) return Key("esc");
    return Anything();
}

std::string EventSource::FileSelector() {
    const uint64_t roll = Below(100);
    if (roll < 25) {
        const layout::Rect r = layout::FileListRow(static_cast<int>(Below(layout::kFileListRows)));
        return ClickIn(r.left, r.top, r.right, r.bottom);
    }
    if (roll < 35) {
        // The same name twice chooses it.
        const layout::Rect r = layout::FileListRow(static_cast<int>(Below(layout::kFileListRows)));
        const int x = r.left + 4, y = r.top + 2;
        // Zero to two frames between the clicks. Drawn before the second click is built, because
        // that draws a pause of its own and the operands of + have no fixed order.
        const uint64_t frames = Below(3);
        const std::string second = Click(x, y);
        return Line("click", x, y) + "wait " + std::to_string(frames) + "\n" + second;
    }
    const auto box = [this](const layout::Rect& r) {
        return ClickIn(r.left, r.top, r.right, r.bottom);
    };
    if (roll < 43) return box(layout::kFileOk);
    if (roll < 49) return box(layout::kFileCancel);
    if (roll < 53) return box(layout::kFileParentButton);
    if (roll < 56) return box(layout::kFileRootButton);
    if (roll < 61) return box(layout::kFileScrollUp);
    if (roll < 66) return box(layout::kFileScrollDown);
    if (roll < 70) {
        const int row = static_cast<int>(Below(layout::kDriveRows));
        return box(layout::DriveButton(row, static_cast<int>(Below(layout::kDriveColumns))));
    }
    if (roll < 80) return box(layout::kFileNameBox);
    if (roll < 83) return Key(Chance(50) ? "o" : "O");
    if (roll < 86) return Key(Chance(50) ? "c" : "C");
    return Anything();
}

std::string EventSource::FileName() {
    const uint64_t roll = Below(100);
    if (roll < 40) return Key(std::string(1, kNameCharacters[Below(kNameCharacters.size())]));
    if (roll < 55) return TypeText(9);
    if (roll < 65) return Key("backspace");
    if (roll < 82) return Key("enter");
    if (roll < 88) return Key("esc");
    return Anything();
}

std::string EventSource::Dialog(Screen screen) {
    const uint64_t roll = Below(100);
    const auto box = [this](const layout::Rect& r) {
        return ClickIn(r.left, r.top, r.right, r.bottom);
    };
    // The quit's OK ends the run: now and then, so that the quit itself is exercised.
    const int ok = screen == Screen::kQuitQuestion ? 4 : 40;
    // The quit question gets OK 4%, Cancel 71% and Anything 25%; the other dialogs get 40, 35 and
    // 25.
    if (roll < static_cast<uint64_t>(ok)) return Chance(50) ? box(layout::kDialogOk) : Key("o");
    if (roll < 75) return Chance(50) ? box(layout::kDialogCancel) : Key("C");
    return Anything();
}

std::string EventSource::PatternEditor() {
    if (Chance(12)) {
        // A run of one cursor key, far across the tracks or down the rows.
        static constexpr std::array<std::string_view, 4> kRuns = {"right", "right", "down", "left"};
        // The key is chosen once, ahead of the loop, so the whole run goes one way; right is
        // listed twice and comes up half the time. The run is 8 to 127 presses with no wait
        // between them.
        const std::string line = "key " + std::string(kRuns[Below(kRuns.size())]) + "\n";
        std::string lines;
        for (uint64_t n = 8 + Below(120); n > 0; --n)
            lines += line;
        return lines + Pause();
    }
    // This roll covers the 88% left over by the runs above, so the 25 for note keys comes to 22%
    // of the events made here.
    const uint64_t roll = Below(100);
    if (roll < 25) return Key(std::string(1, kNoteKeys[Below(kNoteKeys.size())]));
    if (roll < 40) return Key(std::string(1, kHexKeys[Below(kHexKeys.size())]));
    if (roll < 62) {
        // Repeated entries act as weights: right and down have two chances in six each, up and
        // left one.
        static constexpr std::array<std::string_view, 6> kMoves = {"up",    "down",  "left",
                                                                   "right", "right", "down"};
        return Key(std::string(kMoves[Below(kMoves.size())]));
    }
    if (roll < 75) {
        static constexpr std::array<std::string_view, 8> kCommands = {"f1", "f2", "f3",  "f4",
                                                                      "f7", "f8", "ins", "del"};
        return Key(std::string(kCommands[Below(kCommands.size())]));
    }
    if (roll < 80) return Key("space");
    if (roll < 88) return TypeText(8);
    return Anything();
}

std::string EventSource::InstrumentEditor() {
    const uint64_t roll = Below(100);
    if (roll < 50) {
        const int column = static_cast<int>(Below(2));
        const int row = static_cast<int>(Below(layout::kInstrumentRows));
        const int arrow = static_cast<int>(Below(2));
        const layout::Rect r = layout::InstrumentArrow(column, row, arrow);
        return Chance(20) ? Hold(r.left, r.top, r.right, r.bottom)
                          : ClickIn(r.left, r.top, r.right, r.bottom);
    }
    const auto box = [this](const layout::Rect& r) {
        return ClickIn(r.left, r.top, r.right, r.bottom);
    };
    if (roll < 60) return box(layout::kInstrumentTitle);
    if (roll < 70) return box(layout::kInstrumentTest);
    if (roll < 74) return box(layout::kExitButton);
    if (roll < 80) return Key(Chance(50) ? "home" : "end");
    return Anything();
}

std::string EventSource::KeyboardTest() {
    const uint64_t roll = Below(100);
    if (roll < 60) return Key(std::string(1, kNoteKeys[Below(kNoteKeys.size())]));
    if (roll < 72) return Key(Chance(50) ? "f1" : "f2");
    if (roll < 80) return TypeText(6);
    if (roll < 86) return Key("esc");
    return Anything();
}

std::string EventSource::Play() {
    const uint64_t roll = Below(100);
    // Nearly half the events only let time pass, 10 to 309 frames, so that playing goes on without
    // input.
    if (roll < 45) return "wait " + std::to_string(10 + Below(300)) + "\n";
    if (roll < 60) return Key("esc");
    if (roll < 75) return AnyKey();
    return Anything();
}

std::string EventSource::Help() {
    const uint64_t roll = Below(100);
    if (roll < 20) {
        const layout::Rect& r = layout::kExitButton;
        return Chance(20) ? RightClick(r.left + 3, r.top + 3)
                          : ClickIn(r.left, r.top, r.right, r.bottom);
    }
    if (roll < 40) return AnyKey();
    return Anything();
}

std::string EventSource::Settings() {
    const uint64_t roll = Below(100);
    if (roll < 50) {
        // The working arrows (column 0, rows 0 and 1) more often than the others.
        const int column = Chance(60) ? 0 : static_cast<int>(Below(layout::kSettingsColumns));
        // The even draw can give row 0 or 1 again, so the first two rows together get more than
        // 70%.
        const int row = Chance(70) ? static_cast<int>(Below(2))
                                   : static_cast<int>(Below(layout::kSettingsRows));
        const layout::Rect r = layout::SettingsArrow(column, row, static_cast<int>(Below(2)));
        return Chance(25) ? Hold(r.left, r.top, r.right, r.bottom)
                          : ClickIn(r.left, r.top, r.right, r.bottom);
    }
    if (roll < 58) {
        const Point p = AnyPoint();
        return RightClick(p.x, p.y);
    }
    if (roll < 62) return Key("end");
    if (roll < 75) return Key(Chance(50) ? "home" : "esc");
    return Anything();
}

// Picks an action meant to leave the screen. Questions get Cancel and never OK, so a long stay on
// the quit question does not choose the quit from here. Screens without a case of their own, such
// as the pattern editor, the keyboard test and the two play screens, get Esc; Next keeps the main
// screen out.
std::string EventSource::WayOut(Screen screen) {
    const auto box = [this](const layout::Rect& r) {
        return ClickIn(r.left, r.top, r.right, r.bottom);
    };
    switch (screen) {
        case Screen::kFileSelector:
            return Chance(50) ? box(layout::kFileCancel) : Key("c");
        case Screen::kQuitQuestion:
        case Screen::kSamplesQuestion:
        case Screen::kModuleMessage:
        case Screen::kOtherDialog:
            return Chance(50) ? box(layout::kDialogCancel) : Key("C");
        case Screen::kHelp:
        case Screen::kInstrumentEditor:
            return box(layout::kExitButton);
        case Screen::kSettings:
            // With the keyboard pointer both choices end in the End key, since RightClick presses
            // it too.
            return Chance(50) ? RightClick(200, 100) : Key("end");
        case Screen::kNameEdit:
        case Screen::kFileNameTyping:
            return Key(Chance(50) ? "enter" : "esc");
        default:
            return Key("esc");
    }
}

}  // namespace voxar::monkey

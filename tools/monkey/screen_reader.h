#pragma once
// Which screen of the tracker is up, read from what the screen shows: the widget picture's windows
// where they open, the menu button that an action keeps highlighted while it runs, and whether
// the program still reads the mouse (a line of text being typed reads only the keyboard).
#include <array>
#include <cstdint>
#include <string_view>

#include "pc/pc.h"
#include "state/app_state.h"

namespace voxar::monkey {

enum class Screen : uint8_t {
    kText,  // text mode: the start-up lines, or after the quit
    kMain,
    kNameEdit,
    kFileSelector,
    kFileNameTyping,
    kQuitQuestion,
    kSamplesQuestion,
    kModuleMessage,
    kOtherDialog,
    kPatternEditor,
    kInstrumentEditor,
    kKeyboardTest,
    kPlaySong,
    kPlayPattern,
    kHelp,
    kSettings,
    kBusy,  // an action runs with its button highlighted and shows nothing of its own yet
};
inline constexpr int kScreenCount = static_cast<int>(Screen::kBusy) + 1;

std::string_view ScreenName(Screen screen);

struct ScreenView {
    Screen screen = Screen::kText;
    int menu_item = -1;  // the highlighted menu button, -1 for none
};

// `state` is the running program's record (for the pointer, which the comparisons skip);
// `reads_mouse` tells whether the program called the mouse driver during the last frame.
ScreenView ReadScreen(const pc::Pc& pc, const state::AppState& state, bool reads_mouse);

}  // namespace voxar::monkey

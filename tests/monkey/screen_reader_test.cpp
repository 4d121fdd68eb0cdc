// The monkey knows the screen by what it shows: each screen reached by its clicks and keys.
#include <gtest/gtest.h>

#include "monkey/screen_reader.h"
#include "scratch.h"

namespace voxar::monkey {
namespace {

// From the main screen as start-up leaves it. ADL opens an empty song of one track; NB INSTR up
// and INSTRUM up make instrument 1 current, which INSTRUMEN edits; its title makes it FM, which
// the keyboard test (TEST) needs.
constexpr const char* kStart = "wait idle\n";
constexpr const char* kSong = "wait idle\nclick 110 14\nwait idle\n";
constexpr const char* kInstrument =
    "wait idle\nclick 110 14\nwait idle\nclick 91 70\nwait idle\nclick 91 59\nwait idle\n"
    "click 180 15\nwait idle\n";

struct ScreenCase {
    std::string script;
    Screen screen;
    int menu_item;
};

TEST(ScreenReader, TellsEveryScreenByWhatItShows) {
    const std::string start = kStart, song = kSong, instrument = kInstrument;
    const ScreenCase cases[] = {
        {"wait 1\n", Screen::kText, -1},
        {start, Screen::kMain, -1},
        {start + "click 260 4\nwait idle\n", Screen::kHelp, 3},
        {start + "key q\nwait idle\n", Screen::kQuitQuestion, 4},
        {start + "click 220 4\nwait idle\n", Screen::kSettings, -1},
        {start + "click 220 15\nwait idle\n", Screen::kFileSelector, 7},
        {start + "click 220 15\nwait idle\nclick 120 136\nwait idle\n", Screen::kFileNameTyping, 7},
        {start + "click 180 26\nwait idle\nclick 120 136\nwait idle\ntype JUNK\nkey enter\n"
                 "wait idle\nclick 130 146\nwait idle\n",
         Screen::kModuleMessage, 11},
        {song + "click 100 104\nwait idle\n", Screen::kNameEdit, -1},
        {song + "click 140 15\nwait idle\n", Screen::kPatternEditor, 5},
        {song + "click 140 4\nwait idle\n", Screen::kPlaySong, 0},
        {song + "click 180 4\nwait idle\n", Screen::kPlayPattern, 1},
        {song + "click 220 26\nwait idle\n", Screen::kSamplesQuestion, 12},
        {instrument, Screen::kInstrumentEditor, 6},
        {instrument + "click 80 125\nwait idle\nclick 149 125\nwait idle\n", Screen::kKeyboardTest,
         6},
    };
    for (const ScreenCase& c : cases) {
        const testing::ScratchPlace scratch;
        const ScreenView view = ScreenAfter(c.script, scratch.place());
        EXPECT_EQ(ScreenName(view.screen), ScreenName(c.screen)) << c.script;
        EXPECT_EQ(view.menu_item, c.menu_item) << c.script;
    }
}

std::string Keys(const char* key, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += std::string("key ") + key + "\n";
    return lines;
}

// Without a mouse driver nothing calls it: the program's pointer, drawn only while it waits for an
// event, tells the main screen from the NAME field being typed into. The keys move the pointer
// from the top left corner (8 2 4 6 five pixels, the arrows one) and Home clicks.
TEST(ScreenReader, WithoutAMouseThePointerTellsTheEventWaitFromTyping) {
    const std::string machine = "# voxar-monkey machine: --xms-kb 16384 --no-mouse\nwait idle\n";
    const std::string to_adl = Keys("6", 22) + Keys("2", 2) + Keys("down", 4) + "key home\n";
    const std::string to_name = Keys("4", 2) + Keys("2", 18) + "key home\n";
    const ScreenCase cases[] = {
        {machine, Screen::kMain, -1},
        {machine + to_adl + "wait idle\n", Screen::kMain, -1},
        {machine + to_adl + "wait idle\n" + to_name + "wait idle\n", Screen::kNameEdit, -1},
        {machine + to_adl + "wait idle\n" + to_name + "wait idle\nkey enter\nwait idle\n",
         Screen::kMain, -1},
    };
    for (const ScreenCase& c : cases) {
        const testing::ScratchPlace scratch;
        const ScreenView view = ScreenAfter(c.script, scratch.place());
        EXPECT_EQ(ScreenName(view.screen), ScreenName(c.screen)) << c.script;
    }
}

}  // namespace
}  // namespace voxar::monkey

// The main screen's shortcut keys P, Q, E, L and S stand for the menu items PLAY, QUIT, EDIT,
// LOAD VXR and SAVE VXR, in either case; no other key does anything there.
#include <gtest/gtest.h>

#include <string>

#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

using ui::layout::Rect;
using ui::layout::RectAt;

const std::string kWelcome = "WELCOME INTO THE ULTIMATE SHIP EDITOR FOR SPEAKER/ADLIB/SBPRO.";
const Rect kAboveStatusLine{0, 0, 319, 110};
const Rect kBelowStatusLine{0, 116, 319, 199};

// Without a song, each of these only highlights its button and takes the highlight away again;
// going back to the top of the loop then clears the STATUS line, which no other key does.
TEST(ShortcutKeys, AShortcutWithoutASongDispatchesAndLeavesTheScreenAsItWas) {
    const char* const inputs[] = {"key p\n", "key P\n", "key e\n", "key E\n",
                                  "key l\n", "key L\n", "key s\n", "key S\n"};
    for (const char* input : inputs) {
        BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + input + "wait idle\n" +
                      Shot("end.png"));
        ASSERT_EQ(run.status(), 0) << input << run.err();
        Screen start = run.shot("start.png"), end = run.shot("end.png");
        EXPECT_EQ(StatusLine(end), "") << input;
        EXPECT_TRUE(SameIn(end, start, kAboveStatusLine)) << input;
        EXPECT_TRUE(SameIn(end, start, kBelowStatusLine)) << input;
    }
}

TEST(ShortcutKeys, AClickOnPlayWithoutASongLeavesTheButtonUnhighlighted) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + ClickMenu(0, 0) + Settle() +
                  Shot("end.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    Screen start = run.shot("start.png"), end = run.shot("end.png");
    EXPECT_EQ(StatusLine(end), "");
    EXPECT_TRUE(SameIn(end, start, kAboveStatusLine));
}

TEST(ShortcutKeys, OtherKeysDoNothing) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") +
                  "type axzmb0135790.,;!\nkey space\nkey tab\nkey enter\nkey esc\nkey "
                  "backspace\nkey f1\nkey f10\nkey ins\nkey del\nkey end\nwait idle\n" +
                  Shot("end.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    Screen start = run.shot("start.png"), end = run.shot("end.png");
    EXPECT_EQ(StatusLine(end), kWelcome);
    EXPECT_EQ(end, start);
}

// QUIT shows its question while the button stays highlighted; CANCEL takes both away.
TEST(ShortcutKeys, QuitHighlightsItsButtonWhileItAsksAndCancelRemovesTheHighlight) {
    const Rect quit = RectAt(281, 0, 38, 9);
    // The button's zone is x 281..319, y 0..9, both corners included.
    for (std::string open : {std::string("key q\nwait idle\n"), std::string("key Q\nwait idle\n"),
                             Click(281, 0), Click(319, 9)}) {
        BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + open + Settle() +
                      Shot("asking.png") + Click(190, 129) + Settle() + Shot("end.png"));
        ASSERT_EQ(run.status(), 0) << open << run.err();
        Screen start = run.shot("start.png"), asking = run.shot("asking.png");
        Screen end = run.shot("end.png");
        EXPECT_TRUE(XoredIn(asking, start, quit)) << open;
        EXPECT_FALSE(SameIn(asking, start, RectAt(100, 60, 124, 81))) << open << ": no window";
        EXPECT_TRUE(SameIn(end, start, kAboveStatusLine)) << open;
        EXPECT_EQ(StatusLine(end), "") << open;
    }
}

}  // namespace
}  // namespace voxar::shell::testing

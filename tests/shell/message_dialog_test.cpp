// The two-button window: its title and message lines (15-character slices, trimmed and centred),
// the answers O, C, OK and CANCEL and nothing else, the screen under it given back exactly, and
// the quit after OK.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "main_screen_run.h"
#include "pc/xms_driver.h"
#include "screen_run.h"
#include "shell/message_dialog.h"

namespace voxar::shell::testing {
namespace {

using ui::layout::Rect;
using ui::layout::RectAt;

constexpr std::string_view kTitle = "VOXAREL 2.4";
const Rect kWindow = RectAt(100, 60, 124, 81);

struct Line {
    int x, y;
    std::string_view text;
};

struct LayoutCase {
    std::string_view message;
    std::vector<Line> lines;  // the lines that draw something
};

// The window of the widget picture at (100, 60), the title centred at y 65 and the lines given,
// all at scale 2 in colour 12.
Screen ExpectedWindow(const Screen& under, const Screen& widget, const std::vector<Line>& lines) {
    Screen expected = under;
    CopyArea(expected, kWindow.origin(), widget, RectAt(118, 0, 124, 81));
    PaintText(expected, 119, 65, kTitle, 2, 12);
    for (const Line& line : lines)
        PaintText(expected, line.x, line.y, line.text, 2, 12);
    return expected;
}

TEST(MessageDialog, CutsTheMessageIntoTrimmedCentredLinesOf15Characters) {
    const std::vector<LayoutCase> cases = {
        // 14 characters: n = 1, lines at y 94 and 100, the second empty.
        {"ARE YOU SURE ?", {{107, 94, "ARE YOU SURE ?"}}},
        // 24: n = 2, y 91, 97 and an empty third line; the blanks at the cut are trimmed.
        {"LOAD ALL       SAMPLES ?", {{131, 91, "LOAD ALL"}, {127, 97, "SAMPLES ?"}}},
        // 21 without blanks at the cut: it falls after the fifteenth character, inside a word.
        {"NOT AN AMIGA MODULE !", {{103, 94, "NOT AN AMIGA MO"}, {139, 100, "DULE !"}}},
        // 7: n = 0, one line at y 97; 8: n = 1, at y 94.
        {"SAVED !", {{135, 97, "SAVED !"}}},
        {"ALL DONE", {{131, 94, "ALL DONE"}}},
        // Leading blanks of a slice go too; a slice of blanks draws nothing.
        {"  DISK FULL        NEW FILE       ", {{127, 91, "DISK FULL"}, {131, 97, "NEW FILE"}}},
        {"", {}},
    };
    const Screen widget = StartUpPictures().widget;
    for (const LayoutCase& c : cases) {
        Screen under;
        std::vector<uint16_t> answers;
        const std::string message(c.message);
        ScreenRun run("wait idle\n" + Settle() + Shot("open.png") + "key o\nwait idle\n",
                      [&](pc::Machine& pc, state::AppState& state) {
                          under = ScreenOf(pc.memory());
                          answers.push_back(MessageDialog(pc, state, kTitle, message));
                      });
        ASSERT_EQ(answers, std::vector<uint16_t>{kAnswerOk}) << c.message;
        const Screen open = run.shot("open.png");
        EXPECT_EQ(TextAt(open, 119, 65, 11, 2, 12), kTitle) << c.message;
        for (const Line& line : c.lines)
            EXPECT_EQ(TextAt(open, line.x, line.y, static_cast<int>(line.text.size()), 2, 12),
                      line.text)
                << c.message;
        Screen expected = ExpectedWindow(under, widget, c.lines);
        expected[199 * 320 + 319] = 255;  // the pointer, parked in the corner
        EXPECT_TRUE(open == expected) << c.message << ": " << Differences(open, expected);
    }
}

// The program's own questions, opened from the menu: QUIT's and LOAD SPL's (with a song). The
// window lies over the main screen with the item's button highlighted; C takes both away (LOAD
// SPL's CANCEL then asks for a sample file, which C cancels in turn).
TEST(MessageDialog, TheMenusQuestionsShowTheirLinesOverTheMainScreen) {
    const struct {
        const char* what;
        std::string before;
        std::string open;
        Rect button;
        std::vector<Line> lines;
        std::string close;
    } cases[] = {
        {"QUIT",
         "",
         ClickMenu(0, 4),
         RectAt(281, 0, 38, 9),
         {{107, 94, "ARE YOU SURE ?"}},
         "key c\nwait idle\n"},
        {"LOAD SPL",
         ClickDevice(2),
         ClickMenu(2, 2),
         RectAt(201, 22, 38, 9),
         {{131, 91, "LOAD ALL"}, {127, 97, "SAMPLES ?"}},
         "key c\nwait idle\nkey c\nwait idle\n"},
    };
    const Screen widget = StartUpPictures().widget;
    for (const auto& c : cases) {
        BinaryRun run("wait idle\n" + c.before + Settle() + Shot("start.png") + c.open + Settle() +
                      Shot("open.png") + c.close + Settle() + Shot("end.png"));
        ASSERT_EQ(run.status(), 0) << c.what << run.err();
        const Screen start = run.shot("start.png"), open = run.shot("open.png");
        for (const Line& line : c.lines)
            EXPECT_EQ(TextAt(open, line.x, line.y, static_cast<int>(line.text.size()), 2, 12),
                      line.text)
                << c.what;
        Screen under = start;
        XorArea(under, c.button, 3);
        const Screen expected = ExpectedWindow(under, widget, c.lines);
        EXPECT_TRUE(open == expected) << c.what << ": " << Differences(open, expected);
        const Screen end = run.shot("end.png");
        EXPECT_TRUE(SameIn(end, start, {0, 0, 319, 110})) << c.what;
        EXPECT_TRUE(SameIn(end, start, {0, 116, 319, 199})) << c.what;
    }
}

struct AnswerCase {
    std::string input;
    uint16_t answer;
};

// O and C (either case) and left clicks on the buttons, both bounds included, answer; Home
// clicks where the pointer is. Escape, other keys, right clicks and left clicks beside the
// buttons are ignored and the window stays.
TEST(MessageDialog, OnlyOCAndTheButtonsAnswer) {
    const std::string ignored =
        "key esc\nwait idle\ntype xqnyk\nwait idle\nkey enter\nwait idle\nkey end\nwait idle\n"
        "move 130 129\nwait 2\ndown right\nwait 2\nup right\nwait idle\n" +
        Click(108, 129) + Click(159, 129) + Click(130, 124) + Click(130, 134) + Click(164, 129) +
        Click(215, 129) + Click(190, 124) + Click(190, 134) + Click(160, 90) + Click(20, 20);
    const std::vector<AnswerCase> cases = {
        {"key o\nwait idle\n", kAnswerOk},
        {"type O\nwait idle\n", kAnswerOk},
        {"key c\nwait idle\n", kAnswerCancel},
        {"type C\nwait idle\n", kAnswerCancel},
        {Click(109, 125), kAnswerOk},
        {Click(158, 133), kAnswerOk},
        {Click(165, 125), kAnswerCancel},
        {Click(214, 133), kAnswerCancel},
        {"move 130 129\nwait idle\nkey home\nwait idle\n", kAnswerOk},
        {"move 190 129\nwait idle\nkey home\nwait idle\n", kAnswerCancel},
    };
    for (const AnswerCase& c : cases) {
        std::vector<uint16_t> answers;
        ScreenRun run("wait idle\n" + Settle() + Shot("open.png") + ignored + Settle() +
                          Shot("still.png") + c.input,
                      [&](pc::Machine& pc, state::AppState& state) {
                          answers.push_back(MessageDialog(pc, state, kTitle, "ARE YOU SURE ?"));
                      });
        EXPECT_EQ(answers, std::vector<uint16_t>{c.answer}) << c.input;
        EXPECT_TRUE(run.shot("still.png") == run.shot("open.png")) << c.input;
    }
}

// Whatever lies under the window comes back pixel for pixel, the whole screen around it too.
TEST(MessageDialog, GivesTheScreenUnderTheWindowBackExactly) {
    for (const char* answer : {"key o\n", "key c\n"}) {
        Screen under, after;
        ScreenRun run(std::string("wait idle\n") + answer + "wait idle\n",
                      [&](pc::Machine& pc, state::AppState& state) {
                          auto screen = pc.memory().view(pc::Memory::kScreenBase, 64000);
                          for (size_t i = 0; i < screen.size(); ++i)
                              screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
                          under = ScreenOf(pc.memory());
                          MessageDialog(pc, state, kTitle, "LOAD ALL       SAMPLES ?");
                          after = ScreenOf(pc.memory());
                      });
        ASSERT_FALSE(after.empty()) << answer;
        EXPECT_TRUE(after == under) << answer << Differences(after, under);
    }
}

// ConfirmQuit: CANCEL returns; OK gives the extended memory back, leaves the display in text
// mode (BIOS mode 3) and ends the program with status 0 without returning.
TEST(MessageDialog, ConfirmQuitReturnsOnCancelAndEndsTheProgramOnOk) {
    const struct {
        std::string input;
        bool returns;
    } cases[] = {{"key c\nwait idle\n", true},
                 {Click(190, 129), true},
                 {"key o\nwait idle\n", false},
                 {Click(130, 129), false}};
    for (const auto& c : cases) {
        bool returned = false;
        ScreenRun run("wait idle\n" + c.input, [&](pc::Machine& pc, state::AppState& state) {
            ConfirmQuit(pc, state);
            returned = true;
        });
        EXPECT_EQ(run.status(), 0) << c.input;
        EXPECT_EQ(returned, c.returns) << c.input;
        const uint8_t mode = run.pc().memory().read8(0x449);  // the BIOS data area's video mode
        if (c.returns) {
            EXPECT_EQ(mode, 0x13) << c.input;
        } else {
            EXPECT_EQ(mode, 0x03) << c.input;
            EXPECT_EQ(run.pc().xms().free_kb(), run.pc().config().xms_free_kb) << c.input;
        }
    }
}

}  // namespace
}  // namespace voxar::shell::testing

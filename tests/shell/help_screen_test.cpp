// The ABOUT page: its lines over the pattern area, the EXIT button that alone closes it, and the
// pattern area given back from the main picture with the lit toggle icons.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "main_screen_run.h"
#include "screen_run.h"
#include "shell/help_screen.h"

namespace voxar::shell::testing {
namespace {

using ui::layout::Rect;
using ui::layout::RectAt;

const std::string kOpen = ClickMenu(0, 3);  // ABOUT
const std::string kExit = Click(11, 125);
const Rect kPatternRows{0, 119, 319, 199};

struct Line {
    int x, y;
    uint8_t colour;
    std::string_view text;
};
// Written out here from the page as it must look, not taken from the program.
constexpr Line kPage[] = {
    {70, 127, 15, "--------------------------------------------"},
    {2, 151, 6, "EFFECT AND PARAMETERS:"},
    {94, 151, 9, "000->NOP, 0XY->ARPEGGIO, 1XY->SLIDE UP/DIV"},
    {2, 157, 9, "2XY->SLIDE DOWN/DIV, 3XY->SLIDE UP, 4XY->SLIDE DOWN, 5XY->SET VOLUME"},
    {2, 163, 9, "6XY TO 9XY->UNUSED YET, AXY->RETRIGGER SAMPLE/XYDIV, BXY->SET KEY SPEED XY/DIV"},
    {2, 169, 9, "CXY->GOTO POSITION N\xF8XY, DXY->UNUSED YET, E0Y->SET/RESET FILTER Y"},
    {2, 175, 9, "F00->STOP PLAYING AND GOTO RESTART"},
    {2, 181, 9, "F01->STOP PATTERN AND GOTO NEXT PATTERN, F02->STOP INSTRUMENT"},
    {2, 187, 6, "HOT KEYS:"},
    {42, 187, 9, "F1->OCTAVE -, F2->OCTAVE +, F3->PREV. INSTRUMENT, F4->NEXT INSTRUMENT"},
    {2, 193, 9, "F7->SELECT TRACK, F8->COPY TRACK, Q->QUIT, L->LOAD, S->SAVE, P->PLAY, E->EDIT"},
};

// The main screen with the page over it: the 318 x 79 area at (1, 120) cleared, the EXIT image of
// the widget picture at (2, 121), the lines at scale 1. The three empty lines draw nothing.
Screen ExpectedPage(const Screen& main_screen, const Screen& widget) {
    Screen page = main_screen;
    FillArea(page, RectAt(1, 120, 318, 79), 2);
    const Rect exit = RectAt(2, 121, 20, 9);
    CopyArea(page, exit.origin(), widget, exit);
    for (const Line& line : kPage)
        PaintText(page, line.x, line.y, line.text, 1, line.colour);
    return page;
}

TEST(HelpScreen, ShowsEveryLineAtItsPlaceScaleAndColourOverTheClearedPatternArea) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + kOpen + Settle() +
                  Shot("help.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    const Screen help = run.shot("help.png");
    for (const Line& line : kPage)
        EXPECT_EQ(TextAt(help, line.x, line.y, static_cast<int>(line.text.size()), 1, line.colour),
                  line.text)
            << "at " << line.x << ", " << line.y;
    // Nothing else: the rest of the area is background, the row at y 145 too, and the screen
    // around it (the ABOUT button highlighted while the page is open) is the main screen's.
    Screen expected = ExpectedPage(run.shot("start.png"), StartUpPictures().widget);
    XorArea(expected, RectAt(241, 0, 38, 9), 3);
    EXPECT_TRUE(expected == help) << Differences(help, expected);
}

// Only a left click inside x 2..20, y 121..129 closes the page: keys (Escape, letters, the
// shortcuts, End), right clicks and left clicks beside the button leave it open.
TEST(HelpScreen, OnlyALeftClickOnExitClosesIt) {
    const std::string ignored =
        "key esc\nwait idle\ntype qplesax\nwait idle\nkey end\nwait idle\nkey enter\nwait idle\n"
        "move 11 125\nwait 2\ndown right\nwait 2\nup right\nwait idle\n" +
        Click(21, 125) + Click(1, 125) + Click(11, 120) + Click(11, 130) + Click(160, 160) +
        "move 21 129\nwait idle\nkey home\nwait idle\n";
    const std::string closes[] = {Click(2, 121), Click(20, 129), Click(20, 121), Click(2, 129),
                                  "move 11 125\nwait idle\nkey home\nwait idle\n"};
    for (const std::string& close : closes) {
        BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + kOpen + Settle() +
                      Shot("help.png") + ignored + Settle() + Shot("still.png") + close + Settle() +
                      Shot("closed.png"));
        ASSERT_EQ(run.status(), 0) << close << run.err();
        EXPECT_TRUE(run.shot("still.png") == run.shot("help.png")) << close;
        // Back in the main loop, which clears the STATUS line at once.
        const Screen closed = run.shot("closed.png"), start = run.shot("start.png");
        EXPECT_TRUE(SameIn(closed, start, {0, 0, 319, 110})) << close;
        EXPECT_TRUE(SameIn(closed, start, {0, 116, 319, 199})) << close;
        EXPECT_EQ(StatusLine(closed), "") << close;
    }
}

// DisplayFlags 5 (the first and third icons clicked): after EXIT those two icons are lit again
// and the second is not; the whole screen is as it was before ABOUT.
TEST(HelpScreen, ExitLightsTheIconsOfTheSetDisplayFlagsAgain) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + Click(271, 124) + Click(295, 124) +
                  Settle() + Shot("flags.png") + kOpen + kExit + Settle() + Shot("closed.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    const Screen start = run.shot("start.png"), closed = run.shot("closed.png");
    EXPECT_TRUE(XoredIn(closed, start, RectAt(266, 121, 11, 7)));
    EXPECT_TRUE(SameIn(closed, start, RectAt(278, 121, 11, 7)));
    EXPECT_TRUE(XoredIn(closed, start, RectAt(290, 121, 11, 7)));
    EXPECT_TRUE(closed == run.shot("flags.png"));
}

// Whatever the pattern area showed before, EXIT leaves the empty grid of the main picture there,
// with the icon of every set DisplayFlags bit XOR-ed with 3, for all eight flag values.
TEST(HelpScreen, ExitGivesRows119To199BackFromTheMainPicture) {
    std::string script = "wait idle\n";
    for (int flags = 0; flags < 8; ++flags)
        script += kExit + "move 319 199\nwait idle\n";
    std::vector<Screen> closed;
    std::vector<uint16_t> flags_seen;
    ScreenRun run(script, [&](pc::Machine& pc, state::AppState& state) {
        for (uint16_t flags = 0; flags < 8; ++flags) {
            // Something of everything over the pattern area: no copy of it may come back.
            auto screen = pc.memory().view(pc::Memory::kScreenBase + 119 * 320, 81 * 320);
            for (size_t i = 0; i < screen.size(); ++i)
                screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
            state.DisplayFlags = flags;
            HelpScreen(pc, state);
            flags_seen.push_back(state.DisplayFlags);
            closed.push_back(ScreenOf(pc.memory()));
        }
    });
    ASSERT_EQ(closed.size(), 8u);
    const Screen main = PictureAt(run.pc(), state::segments::kMainPicture);
    for (uint16_t flags = 0; flags < 8; ++flags) {
        Screen expected = main;
        for (int icon = 0; icon < 3; ++icon)
            if (flags & (1 << icon)) XorArea(expected, RectAt(266 + 12 * icon, 121, 11, 7), 3);
        EXPECT_TRUE(SameIn(closed[flags], expected, kPatternRows)) << "flags " << flags;
        EXPECT_EQ(flags_seen[flags], flags);
    }
}

}  // namespace
}  // namespace voxar::shell::testing

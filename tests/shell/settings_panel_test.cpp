// The CONFIG panel: SBPORT and SPEED with their bounds, steps and display, the arrows' zones and
// the seven cells without a function, the auto-repeat, the close by a right click or End, and
// the CONFIG button left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_screen_run.h"
#include "screen_run.h"
#include "screens/settings_panel.h"

namespace voxar::shell::testing {
namespace {

using ui::layout::Rect;
using ui::layout::RectAt;

const std::string kOpen = ClickMenu(0, 2);  // CONFIG
const Rect kPanel = RectAt(121, 0, 199, 32);
const Rect kAboveStatusLine{0, 0, 319, 110};
const Rect kBelowStatusLine{0, 116, 319, 199};

// The arrows with a function: column 0, rows 0 (SBPORT) and 1 (SPEED); up x 162..173, down
// x 174..185, row r y 3 + 9r .. 11 + 9r.
std::string ClickSetting(int row, int arrow, int times = 1) {
    std::string lines;
    for (int i = 0; i < times; ++i)
        lines += Click(168 + 12 * arrow, 7 + 9 * row);
    return lines;
}
std::string HoldSetting(int row, int arrow, int frames) {
    return "move " + std::to_string(168 + 12 * arrow) + " " + std::to_string(7 + 9 * row) +
           "\nwait 2\ndown left\nwait " + std::to_string(frames) + "\nup left\nwait idle\n";
}
constexpr int kPort = 0;
constexpr int kSpeed = 1;

std::string PortShown(const Screen& s) {
    return TextAt(s, 149, 5, 3, 1, 12);
}
std::string SpeedShown(const Screen& s) {
    return TextAt(s, 149, 14, 3, 1, 12);
}

// The panel of the widget picture at (121, 0) with the two labels and values the program writes.
Screen ExpectedPanel(const Screen& main_screen, const Screen& widget, const char* port,
                     const char* speed) {
    Screen expected = main_screen;
    CopyArea(expected, kPanel.origin(), widget, RectAt(119, 81, 199, 32));
    PaintText(expected, 123, 5, "SBPORT", 1, 3);
    PaintText(expected, 123, 14, "SPEED", 1, 3);
    FillArea(expected, RectAt(149, 5, 12, 5), 2);
    FillArea(expected, RectAt(149, 14, 12, 5), 2);
    PaintText(expected, 149, 5, port, 1, 12);
    PaintText(expected, 149, 14, speed, 1, 12);
    return expected;
}

TEST(SettingsPanel, OpensOverTheMenuWithItsLabelsAndTheValuesInHexadecimal) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + kOpen + Settle() +
                  Shot("open.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    const Screen open = run.shot("open.png");
    EXPECT_EQ(TextAt(open, 123, 5, 6, 1, 3), "SBPORT");
    EXPECT_EQ(TextAt(open, 123, 14, 5, 1, 3), "SPEED");
    EXPECT_EQ(PortShown(open), "220");
    EXPECT_EQ(SpeedShown(open), "428");  // 428Fh / 16
    const Screen expected =
        ExpectedPanel(run.shot("start.png"), StartUpPictures().widget, "220", "428");
    EXPECT_TRUE(open == expected) << Differences(open, expected);
}

// The panel covers the menu while it is open, CONFIG's highlight included; after the close the
// menu area comes back from the main picture and CONFIG is not highlighted, however often the
// panel opens. A right click or End closes it wherever the pointer is, arrows included.
TEST(SettingsPanel, ARightClickOrEndClosesItAndLeavesConfigUnhighlighted) {
    const std::string closes[] = {
        "key end\nwait idle\n",
        "move 168 16\nwait 2\ndown right\nwait 2\nup right\nwait idle\n",  // on SPEED up
        "move 40 150\nwait 2\ndown right\nwait 2\nup right\nwait idle\n",
    };
    for (const std::string& close : closes) {
        BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + kOpen + Settle() +
                      Shot("open.png") + close + Settle() + Shot("closed.png") + kOpen + close +
                      kOpen + Settle() + Shot("third.png") + close + Settle() +
                      Shot("closed_again.png"));
        ASSERT_EQ(run.status(), 0) << close << run.err();
        const Screen start = run.shot("start.png");
        const Screen open = run.shot("open.png");
        EXPECT_TRUE(SameIn(open, start, {0, 32, 319, 199})) << close;
        EXPECT_FALSE(SameIn(open, start, RectAt(201, 0, 38, 9))) << close << ": CONFIG not covered";
        for (const char* name : {"closed.png", "closed_again.png"}) {
            const Screen closed = run.shot(name);
            EXPECT_TRUE(SameIn(closed, start, kAboveStatusLine)) << close << name;
            EXPECT_TRUE(SameIn(closed, start, kBelowStatusLine)) << close << name;
        }
        // Nothing stepped on the way: the third opening shows the start values.
        EXPECT_TRUE(SameIn(run.shot("third.png"), open, kPanel)) << close;
    }
}

struct Values {
    uint16_t port, divisor;
};

struct StepCase {
    const char* what;
    std::string actions;
    Values expected;
    const char* port_shown;
    const char* speed_shown;
};

// Each case from the start values (220h, 428Fh); the panel is opened by the test's own routine,
// which then reads the values the panel left in the program's state.
TEST(SettingsPanel, TheArrowsStepTheValuesWithinTheirBounds) {
    // From 428Fh down to 100Fh are 808 steps, up to FFFFh 3031: 21 frames, then 6 a step.
    constexpr int kHoldDown = 21 + 6 * 808 + 30, kHoldUp = 21 + 6 * 3031 + 30;
    const std::vector<StepCase> cases = {
        {"nothing", "", {0x220, 0x428F}, "220", "428"},
        {"sbport up", ClickSetting(kPort, 0), {0x240, 0x428F}, "240", "428"},
        {"sbport up to 280h", ClickSetting(kPort, 0, 3), {0x280, 0x428F}, "280", "428"},
        {"sbport up at 280h", ClickSetting(kPort, 0, 5), {0x280, 0x428F}, "280", "428"},
        {"sbport down at 220h", ClickSetting(kPort, 1, 2), {0x220, 0x428F}, "220", "428"},
        {"sbport up and down",
         ClickSetting(kPort, 0, 3) + ClickSetting(kPort, 1),
         {0x260, 0x428F},
         "260",
         "428"},
        {"speed up", ClickSetting(kSpeed, 0), {0x220, 0x429F}, "220", "429"},
        {"speed down", ClickSetting(kSpeed, 1), {0x220, 0x427F}, "220", "427"},
        {"speed down stops at 100",
         HoldSetting(kSpeed, 1, kHoldDown),
         {0x220, 0x100F},
         "220",
         "100"},
        {"speed up from 100",
         HoldSetting(kSpeed, 1, kHoldDown) + ClickSetting(kSpeed, 0),
         {0x220, 0x101F},
         "220",
         "101"},
        {"speed up stops at FFF", HoldSetting(kSpeed, 0, kHoldUp), {0x220, 0xFFFF}, "220", "FFF"},
        {"speed down from FFF",
         HoldSetting(kSpeed, 0, kHoldUp) + ClickSetting(kSpeed, 1),
         {0x220, 0xFFEF},
         "220",
         "FFE"},
    };
    for (const StepCase& c : cases) {
        std::vector<Values> closed;
        ScreenRun run(
            "wait idle\n" + c.actions + Settle() + Shot("end.png") + "key end\nwait idle\n",
            [&](pc::Machine& pc, state::AppState& state) {
                screens::ShowSettingsPanel(pc, state);
                closed.push_back({state.SoundBlasterPort, state.TimerDivisor});
            });
        ASSERT_EQ(closed.size(), 1u) << c.what;
        EXPECT_EQ(closed[0].port, c.expected.port) << c.what;
        EXPECT_EQ(closed[0].divisor, c.expected.divisor) << c.what;
        const Screen end = run.shot("end.png");
        EXPECT_EQ(PortShown(end), c.port_shown) << c.what;
        EXPECT_EQ(SpeedShown(end), c.speed_shown) << c.what;
    }
}

// Both bounds of each working arrow act, the pixels just beside them do not, and neither do the
// two arrows of the seven other cells of the 3 x 3 grid.
TEST(SettingsPanel, ArrowZonesIncludeBothBoundsAndTheSevenOtherCellsDoNothing) {
    struct Step {
        int x, y;
        const char* port;
        const char* speed;
    };
    const std::vector<Step> steps = {
        {162, 3, "240", "428"},  {173, 11, "260", "428"}, {174, 3, "240", "428"},
        {185, 11, "220", "428"}, {162, 12, "220", "429"}, {173, 20, "220", "42A"},
        {174, 12, "220", "429"}, {185, 20, "220", "428"}, {161, 7, "220", "428"},
        {186, 7, "220", "428"},  {168, 2, "220", "428"},  {180, 21, "220", "428"},
        {149, 16, "220", "428"}, {130, 7, "220", "428"},
    };
    std::string script =
        "wait idle\n" + Settle() + Shot("start.png") + kOpen + Settle() + Shot("open.png");
    for (size_t i = 0; i < steps.size(); ++i)
        script += Click(steps[i].x, steps[i].y) + Settle() + Shot(std::to_string(i) + ".png");
    // The other cells: column 0 row 2, and every row of columns 1 and 2, each arrow clicked at
    // its middle and corners and looked at on its own.
    std::vector<std::string> inert;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            if (column == 0 && row < 2) continue;
            for (int arrow = 0; arrow < 2; ++arrow) {
                const int left = 162 + 64 * column + 12 * arrow, top = 3 + 9 * row;
                inert.push_back("inert_" + std::to_string(inert.size()) + ".png");
                script += Click(left + 6, top + 4) + Click(left, top) + Click(left + 11, top + 8) +
                          Settle() + Shot(inert.back());
            }
        }
    ASSERT_EQ(inert.size(), 14u);
    BinaryRun run(script + "key end\nwait idle\n" + kOpen + Settle() + Shot("reopened.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    for (size_t i = 0; i < steps.size(); ++i) {
        const Screen s = run.shot(std::to_string(i) + ".png");
        EXPECT_EQ(PortShown(s), steps[i].port) << steps[i].x << ", " << steps[i].y;
        EXPECT_EQ(SpeedShown(s), steps[i].speed) << steps[i].x << ", " << steps[i].y;
    }
    const Screen open = run.shot("open.png");
    for (const std::string& name : inert)
        EXPECT_TRUE(run.shot(name) == open) << name << ": " << Differences(run.shot(name), open);
    EXPECT_TRUE(SameIn(run.shot("reopened.png"), open, kPanel));
}

// Every event but a right click is tested against the arrows at the pointer: Escape, a letter and
// Home step the arrow under it, wherever the keyboard or the mouse put it; keys that make no
// event (Enter, the pointer keys) step nothing. The values stay as set after the close.
TEST(SettingsPanel, AKeyOtherThanEndStepsTheArrowUnderThePointer) {
    BinaryRun run("wait idle\n" + kOpen + "move 168 16\nwait idle\n" +  // SPEED up
                  "key esc\nwait idle\n" + Shot("esc.png") + "type a\nwait idle\n" +
                  Shot("letter.png") + "key home\nwait idle\n" + Shot("home.png") +
                  "key enter\nwait idle\nkey right\nwait idle\n" + Shot("no_event.png") +
                  "type 8\nwait idle\n" +  // 5 pixels up: (169, 11), SBPORT up
                  "key esc\nwait idle\n" + Shot("moved.png") + "key end\nwait idle\n" + Settle() +
                  kOpen + Settle() + Shot("reopened.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    struct Expect {
        const char* shot;
        const char* port;
        const char* speed;
    };
    const Expect expects[] = {{"esc.png", "220", "429"},   {"letter.png", "220", "42A"},
                              {"home.png", "220", "42B"},  {"no_event.png", "220", "42B"},
                              {"moved.png", "240", "42B"}, {"reopened.png", "240", "42B"}};
    for (const Expect& e : expects) {
        const Screen s = run.shot(e.shot);
        EXPECT_EQ(PortShown(s), e.port) << e.shot;
        EXPECT_EQ(SpeedShown(s), e.speed) << e.shot;
    }
}

// Holding SPEED up: one step at the press, the second 21 frames later, then one every 6 frames
// until the button goes up.
TEST(SettingsPanel, AHeldArrowStepsAtOnceThenAfter21RetracesThenEvery6) {
    constexpr int kHeldFrames = 45, kReleasedFrames = 15;
    std::string script = "wait idle\n" + kOpen + "move 168 16\nwait 2\nshot f0.png\ndown left\n";
    for (int f = 1; f <= kHeldFrames + kReleasedFrames; ++f) {
        if (f == kHeldFrames + 1) script += "up left\n";
        script += "wait 1\n" + Shot("f" + std::to_string(f) + ".png");
    }
    BinaryRun run(script);
    ASSERT_EQ(run.status(), 0) << run.err();
    std::vector<int> step_frames;
    std::string last = SpeedShown(run.shot("f0.png"));
    EXPECT_EQ(last, "428");
    std::vector<std::string> shown;
    for (int f = 1; f <= kHeldFrames + kReleasedFrames; ++f) {
        std::string value = SpeedShown(run.shot("f" + std::to_string(f) + ".png"));
        if (value != last) step_frames.push_back(f), shown.push_back(value);
        last = value;
    }
    ASSERT_GE(step_frames.size(), 2u);
    const int first = step_frames[0];
    EXPECT_LE(first, 2);  // the press is taken in the frame it happens or the next
    std::vector<int> expected;
    for (int f = first, gap = 21; f <= kHeldFrames; f += gap, gap = 6)
        expected.push_back(f);
    EXPECT_EQ(step_frames, expected);
    EXPECT_EQ(shown, (std::vector<std::string>{"429", "42A", "42B", "42C", "42D"}));
}

}  // namespace
}  // namespace voxar::shell::testing

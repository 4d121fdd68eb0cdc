// The device column, which opens and discards the song, and the three toggle icons.
#include <gtest/gtest.h>

#include <string>

#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

using ui::layout::Rect;
using ui::layout::RectAt;

Rect DeviceMark(int device) {
    return RectAt(105, 10 * (device - 1), 14, 8);
}

TEST(DeviceColumn, ChoosingADeviceHighlightsItAndOpensAnEmptySong) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + ClickDevice(2) + Settle() +
                  Shot("adl.png") +
                  // The song fields work now; FM VOICE works only without a song.
                  ClickArrow(kLength, kUp) + ClickArrow(kVoices, kUp) + Settle() +
                  Shot("song.png") + ClickDevice(3) + Settle() + Shot("sbl.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    Screen start = run.shot("start.png"), adl = run.shot("adl.png"), sbl = run.shot("sbl.png");
    for (int d = 1; d <= 6; ++d) {
        EXPECT_EQ(XoredIn(adl, start, DeviceMark(d)), d == 2) << d;
        EXPECT_EQ(XoredIn(sbl, start, DeviceMark(d)), d == 3) << d;
        if (d != 2) {
            EXPECT_TRUE(SameIn(adl, start, DeviceMark(d))) << d;
        }
    }
    // Only the 14 x 8 mark is XOR-ed, not the last column and row of the click zone.
    EXPECT_TRUE(SameIn(adl, start, {119, 10, 119, 18}));
    EXPECT_TRUE(SameIn(adl, start, {105, 18, 119, 18}));
    EXPECT_EQ(Panel(run.shot("song.png")),
              (PanelValues{"000", "002", "000", "001", "000", "000", "000", "001"}));
    // Another device keeps the song.
    EXPECT_EQ(Panel(sbl)[kLength], "002");
}

TEST(DeviceColumn, ChoosingTheChosenDeviceAgainDiscardsTheSongAtOnce) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + ClickArrow(kVoices, kUp, 2) +
                  ClickDevice(2) + ClickArrow(kInstrumentCount, kUp, 2) +
                  ClickArrow(kInstrument, kUp) + ClickArrow(kLength, kUp, 3) +
                  ClickArrow(kPosition, kUp, 2) + ClickArrow(kPatternCount, kUp, 2) +
                  ClickArrow(kPattern, kUp, 2) + ClickArrow(kRestart, kUp) + Settle() +
                  Shot("song.png") + ClickDevice(2) + Settle() + Shot("discarded.png") +
                  // No question waits: the next clicks act at once, as without a song.
                  ClickArrow(kLength, kUp) + ClickArrow(kVoices, kUp) + Settle() +
                  Shot("after.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    Screen start = run.shot("start.png"), discarded = run.shot("discarded.png");
    EXPECT_EQ(Panel(run.shot("song.png")),
              (PanelValues{"002", "004", "002", "003", "001", "001", "002", "003"}));
    EXPECT_EQ(Panel(discarded),
              (PanelValues{"000", "001", "000", "001", "000", "001", "002", "003"}));
    EXPECT_TRUE(SameIn(discarded, start, {105, 0, 119, 59}));  // no device marked
    EXPECT_EQ(Panel(run.shot("after.png")),
              (PanelValues{"000", "001", "000", "001", "000", "001", "002", "004"}));
}

// Device zones are x 105..119 and 9 lines high every 10 lines: line 19 lies between ADL and SBL.
TEST(DeviceColumn, DeviceZonesIncludeBothBoundsAndLeaveTheLineBetweenThem) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + Click(119, 18) + Settle() +
                  Shot("adl.png") + Click(112, 19) + Click(104, 25) + Settle() + Shot("gaps.png") +
                  Click(105, 20) + Settle() + Shot("sbl.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    Screen start = run.shot("start.png");
    EXPECT_TRUE(XoredIn(run.shot("adl.png"), start, DeviceMark(2)));
    EXPECT_TRUE(XoredIn(run.shot("gaps.png"), start, DeviceMark(2)));
    Screen sbl = run.shot("sbl.png");
    EXPECT_TRUE(SameIn(sbl, start, DeviceMark(2)));
    EXPECT_TRUE(XoredIn(sbl, start, DeviceMark(3)));
}

// Without a mouse driver the digit keys move the pointer by 5 pixels, the cursor keys by one,
// and Home clicks; the right button (End) does nothing on the main screen.
TEST(DeviceColumn, TheKeyboardAloneChoosesADevice) {
    const std::string to_corner = "type 44444444444444444444444444444444888888888888888888888\n";
    const std::string to_adl =
        "type 6666666666666666666666\nkey right\nkey right\ntype 22\n"
        "key down\nkey down\nkey down\nkey down\n";  // (112, 14)
    BinaryRun run("wait idle\n" + Shot("start.png") + to_corner + to_adl + "key end\nwait idle\n" +
                      Shot("right.png") + "key home\nwait idle\n" + "type 66666\nwait idle\n" +
                      Shot("home.png"),
                  "--no-mouse");
    ASSERT_EQ(run.status(), 0) << run.err();
    Screen start = run.shot("start.png");
    // The pointer stands at (112, 14): the part of the mark left of it.
    EXPECT_TRUE(SameIn(run.shot("right.png"), start, {105, 10, 111, 17}));
    EXPECT_TRUE(XoredIn(run.shot("home.png"), start, DeviceMark(2)));
}

// A press of the right button is no click on the main screen.
TEST(DeviceColumn, TheRightButtonChoosesNothing) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") +
                  "move 112 14\nwait 2\ndown right\nwait 2\nup right\nwait idle\n" + Settle() +
                  Shot("end.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    EXPECT_EQ(run.shot("end.png"), run.shot("start.png"));
}

// Both buttons pressed in one instant: the left one is asked first, so it is a click.
TEST(DeviceColumn, BothButtonsPressedAtOnceChooseTheDevice) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") +
                  "move 112 14\nwait 2\ndown right\ndown left\nwait 2\nup left\nup right\n"
                  "wait idle\n" +
                  Settle() + Shot("both.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    EXPECT_TRUE(XoredIn(run.shot("both.png"), run.shot("start.png"), DeviceMark(2)));
}

TEST(ToggleIcons, EachIconFlipsItsOwnHighlightAndThePixelsBetweenThemDoNothing) {
    // Icons at x 266..276, 278..288, 290..300, y 121..127; the columns 277 and 289 are gaps.
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png") + Click(266, 121) + Settle() +
                  Shot("first.png") + Click(300, 127) + Click(277, 124) + Click(289, 124) +
                  Settle() + Shot("first_third.png") + Click(276, 127) + Click(278, 121) +
                  Settle() + Shot("second_third.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    Screen start = run.shot("start.png");
    struct Expect {
        const char* shot;
        bool lit[3];
    };
    const Expect expects[] = {{"first.png", {true, false, false}},
                              {"first_third.png", {true, false, true}},
                              {"second_third.png", {false, true, true}}};
    for (const Expect& e : expects) {
        Screen now = run.shot(e.shot);
        for (int icon = 0; icon < 3; ++icon) {
            Rect r = RectAt(266 + 12 * icon, 121, 11, 7);
            EXPECT_TRUE(e.lit[icon] ? XoredIn(now, start, r) : SameIn(now, start, r))
                << e.shot << " icon " << icon;
        }
        EXPECT_TRUE(SameIn(now, start, {277, 121, 277, 127})) << e.shot;
        EXPECT_TRUE(SameIn(now, start, {289, 121, 289, 127})) << e.shot;
    }
}

}  // namespace
}  // namespace voxar::shell::testing

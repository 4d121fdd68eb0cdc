// PollEvent, the pointer and the mouse driver calls on a real machine, with input fed by a
// frontend at chosen frames or queued in the keyboard beforehand.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit_test_support.h"
#include "ui/events.h"
#include "ui/mouse.h"
#include "ui/pointer.h"

namespace voxar::ui {
namespace {

using testing::Character;
using testing::ReadSurface;
using testing::Surface;

constexpr uint16_t kScreen = state::segments::kScreen;

pc::PcConfig WithMouse(bool mouse) {
    pc::PcConfig config;
    config.mouse_driver = mouse;
    return config;
}

// The defaults are values the tests never expect, so an output that PollEvent did not set shows up
// in a comparison.
struct Result {
    uint16_t event = 99;
    std::string key = "unset";
    int16_t x = -1, y = -1;
    uint64_t frame = 0;  // the frame PollEvent returned in
};

class PollEventTest : public ::testing::Test {
  protected:
    explicit PollEventTest(bool mouse = true) : pc_(WithMouse(mouse)), frontend_(pc_) {
        LoadPointerShape(state_);
        MouseReset(pc_, state_);
        // A patterned screen reveals any pixel that the pointer changes and does not put back,
        // since tests compare the whole surface with screen_ after the wait.
        screen_ = testing::Patterned(5);
        testing::WriteSurface(pc_, kScreen, screen_);
    }

    // Returns nothing when Finishes reports that the wait did not end, so callers must check the
    // result before reading its fields. The position is read from the state, where PollEvent
    // leaves it, and the frame from the frontend.
    std::optional<Result> Poll() {
        Result r;
        if (!testing::Finishes([&] { PollEvent(pc_, state_, r.event, r.key); })) return {};
        r.x = state_.MouseX, r.y = state_.MouseY, r.frame = frontend_.frame();
        return r;
    }

    // The driver takes what the host gives it one packet per call: make a few calls.
    void TakeHostMouseEvents(int calls) {
        uint16_t buttons = 0;
        for (int i = 0; i < calls; ++i)
            ReadButtons(pc_, state_, buttons);
    }

    // The pointer's tip is its top-left pixel; it is drawn wherever the pointer stands.
    bool TipAt(int x, int y) const { return testing::Pixel(pc_, kScreen, x, y) == 255; }

    // pc_ is declared before frontend_ because the frontend is constructed on it.
    pc::Pc pc_;
    state::AppState state_;
    testing::ScriptedFrontend frontend_;
    Surface screen_;
};

// Without a driver only the keyboard moves the pointer, so the tests built on this see the key
// handling alone.
class PollEventWithoutMouse : public PollEventTest {
  protected:
    PollEventWithoutMouse() : PollEventTest(false) {}
};

TEST_F(PollEventTest, MouseResetFindsTheDriverAndNarrowsItsRanges) {
    EXPECT_EQ(state_.MousePresent, 1);
    pc::Pc bare(WithMouse(false));
    state::AppState state;
    // Set beforehand so that the reset has to clear it when no driver answers.
    state.MousePresent = 1;
    MouseReset(bare, state);
    EXPECT_EQ(state.MousePresent, 0);

    // The fixture has already reset the mouse once; tracing starts afterwards, so the calls
    // counted are those of the second reset alone.
    std::vector<testing::InterruptCall> calls;
    testing::TraceInterrupt(pc_, calls, 0x33);
    MouseReset(pc_, state_);
    ASSERT_EQ(calls.size(), 3u);
    // Function 0 resets the driver and with it the ranges, so it has to come before functions 7
    // and 8, which set the horizontal and vertical limits. The limits are twice the 320 by 200
    // pixels, less one: 639 and 399.
    EXPECT_EQ(calls[0].ax, 0x0000);
    EXPECT_TRUE(calls[1].ax == 7 && calls[1].cx == 0 && calls[1].dx == 639);
    EXPECT_TRUE(calls[2].ax == 8 && calls[2].cx == 0 && calls[2].dx == 399);
}

TEST_F(PollEventTest, ReadButtonsGivesTheHeldButtons) {
    uint16_t buttons = 99;
    ReadButtons(pc_, state_, buttons);
    EXPECT_EQ(buttons, 0);
    pc_.mouse().set_button(pc::MouseButton::kLeft, true);
    ReadButtons(pc_, state_, buttons);
    EXPECT_EQ(buttons, kLeftButtonBit);
    pc_.mouse().set_button(pc::MouseButton::kRight, true);
    ReadButtons(pc_, state_, buttons);
    EXPECT_EQ(buttons, kLeftButtonBit | kRightButtonBit);
    // Both buttons are still down on the host at this point, so the zero comes from MousePresent
    // and not from the mouse.
    state_.MousePresent = 0;  // no driver: nothing is held
    ReadButtons(pc_, state_, buttons);
    EXPECT_EQ(buttons, 0);
}

TEST_F(PollEventTest, ClickWithTheMouseStillReturnsAtOnce) {
    // After the reset the driver stands at (320, 200): pixel (160, 100).
    frontend_.at(3, [this] { pc_.mouse().set_button(pc::MouseButton::kLeft, true); });
    const auto r = Poll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, kEventLeftClick);
    EXPECT_EQ(r->key, "");
    EXPECT_EQ(r->x, 160);
    EXPECT_EQ(r->y, 100);
    // The press happens in frame 3, so returning by frame 4 means that PollEvent did not wait for
    // a movement first.
    EXPECT_LE(r->frame, 4u);
    EXPECT_EQ(ReadSurface(pc_, kScreen), screen_) << "the pointer leaves no trace";
}

TEST_F(PollEventTest, ClickDuringAMovementComesAfterThePointerFollowed) {
    bool drawn_at_new_place = false;
    // Position and button change in the same frame, so the wait meets both at once. Driver
    // position (101, 61) halves to pixel (50, 30).
    frontend_.at(3, [this] {
        pc_.mouse().move_to(101, 61);  // odd driver positions: the half pixel is dropped
        pc_.mouse().set_button(pc::MouseButton::kLeft, true);
    });
    // The frame of the redraw is not fixed, so several frames are sampled and one sighting of the
    // tip is enough.
    for (uint64_t f = 4; f < 10; ++f)
        frontend_.at(f, [&, this] { drawn_at_new_place |= TipAt(50, 30); });
    const auto r = Poll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, kEventLeftClick);
    EXPECT_EQ(r->x, 50);
    EXPECT_EQ(r->y, 30);
    EXPECT_TRUE(drawn_at_new_place) << "the press waits while the pointer is redrawn";
}

TEST_F(PollEventTest, ButtonsGiveTheirEvents) {
    struct Case {
        bool left, right;
        uint16_t event;
    };
    // With both buttons down the left one wins.
    for (const Case c : {Case{true, false, kEventLeftClick}, Case{false, true, kEventRightClick},
                         Case{true, true, kEventLeftClick}}) {
        // The frontend's frame count runs on from case to case, so the press and the release are
        // placed relative to the current frame. With a fixed frame number, later cases would be
        // scheduled in the past.
        const uint64_t at = frontend_.frame() + 2;
        frontend_.at(at, [this, c] {
            pc_.mouse().set_button(pc::MouseButton::kLeft, c.left);
            pc_.mouse().set_button(pc::MouseButton::kRight, c.right);
        });
        frontend_.at(at + 1, [this] {
            pc_.mouse().set_button(pc::MouseButton::kLeft, false);
            pc_.mouse().set_button(pc::MouseButton::kRight, false);
        });
        const auto r = Poll();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->event, c.event) << "left " << c.left << " right " << c.right;
        // Let the release pass before the next case.
        ASSERT_TRUE(testing::Finishes([&] {
            while (frontend_.frame() <= at + 1)
                pc_.run_until(pc_.next_event());
        }));
    }
}

TEST_F(PollEventTest, PressesBeforeTheWaitAreDiscarded) {
    pc_.mouse().set_button(pc::MouseButton::kLeft, true);
    pc_.mouse().set_button(pc::MouseButton::kLeft, false);
    pc_.mouse().set_button(pc::MouseButton::kRight, true);
    pc_.mouse().set_button(pc::MouseButton::kRight, false);
    // The four button changes above make four packets and the driver takes one per call. After
    // four calls the presses are recorded in the driver, before the wait starts.
    TakeHostMouseEvents(4);
    // If the old presses were kept, the wait would end with a click; Escape gives it another way
    // to end once they are discarded.
    frontend_.at(5, [this] { pc_.keyboard().queue_key(testing::kEscapeKey); });
    const auto r = Poll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, kEventEscape);
}

TEST_F(PollEventTest, DriverRangeFollowsTheBounds) {
    // The bounds are left, top, right and bottom in pixels. The move to (0, 0) therefore ends at
    // (10, 20), and the later move to the far corner at (100, 50).
    state_.MouseBounds = {10, 20, 100, 50};
    state_.MouseX = 300;  // outside the bounds: clamped before the first turn
    frontend_.at(2, [this] { pc_.mouse().move_to(0, 0); });
    frontend_.at(4, [this] { pc_.mouse().set_button(pc::MouseButton::kLeft, true); });
    auto r = Poll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, 10);
    EXPECT_EQ(r->y, 20);
    // The button is still held from the first click, so it is released before being pressed again;
    // otherwise there would be no new press to report.
    frontend_.at(r->frame + 2, [this] {
        pc_.mouse().move_to(639, 399);
        pc_.mouse().set_button(pc::MouseButton::kLeft, false);
        pc_.mouse().set_button(pc::MouseButton::kLeft, true);
    });
    r = Poll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, 100);  // driver range 20..201 halves to 10..100
    EXPECT_EQ(r->y, 50);
}

TEST_F(PollEventTest, KeysMoveTheDriverPointerToo) {
    // This is the pixel where the driver stands after its reset. Right adds 1 to x and '2' adds 5
    // to y, giving (161, 105), which is (322, 210) in driver units. A driver left at (320, 200)
    // would no longer agree with the pointer on the screen.
    state_.MouseX = 160, state_.MouseY = 100;
    pc_.keyboard().queue_key(testing::kRightKey);
    pc_.keyboard().queue_key(Character('2'));
    pc_.keyboard().queue_key(testing::kEscapeKey);
    const auto r = Poll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, kEventEscape);
    EXPECT_EQ(r->x, 161);
    EXPECT_EQ(r->y, 105);
    TakeHostMouseEvents(2);
    EXPECT_EQ(pc_.mouse().x(), 322);
    EXPECT_EQ(pc_.mouse().y(), 210);
}

// Keys queued before the wait: each key is one turn; only letters, Home, End and Escape end it.
struct KeyCase {
    const char* name;
    // The last key must be one that ends the wait, which is why the movement cases finish with
    // Escape.
    std::vector<pc::KeyPress> keys;
    int16_t start_x, start_y;
    uint16_t event;
    std::string key_text;
    int16_t end_x, end_y;
};

class PollEventKeys : public PollEventWithoutMouse,
                      public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PollEventKeys, ReturnsWhatTheKeysMean) {
    const KeyCase& c = GetParam();
    state_.MouseX = c.start_x, state_.MouseY = c.start_y;
    // The whole sequence is queued before the wait, so the keys act in order and the position
    // checked is the sum of the steps.
    for (const pc::KeyPress& k : c.keys)
        pc_.keyboard().queue_key(k);
    const auto r = Poll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, c.event);
    EXPECT_EQ(r->key, c.key_text);
    EXPECT_EQ(r->x, c.end_x);
    EXPECT_EQ(r->y, c.end_y);
    EXPECT_EQ(ReadSurface(pc_, kScreen), screen_);
}

const pc::KeyPress kEsc = testing::kEscapeKey;
// The keypad key with Num Lock on carries the character '8' together with the scan code of cursor
// up. The character has to decide: the pointer moves 5 pixels to y 95, not 1 pixel to 99.
const pc::KeyPress kKeypad8{'8', 0x48};

// Cursor keys move by 1 pixel and the digits 2, 4, 6 and 8 by 5, and each step is held within 0 to
// 319 and 0 to 199. In ClampRight x goes from 317 to 318, then to 323, which becomes 319. In
// ClampBottom y goes from 197 to 202, held at 199, and the next step down changes nothing.
// HomeAfterMoving shows that a click reports the position reached, not the one at the start.
INSTANTIATE_TEST_SUITE_P(
    Table, PollEventKeys,
    ::testing::Values(
        KeyCase{"LowerCaseLetter", {Character('a')}, 7, 8, kEventLetter, "A", 7, 8},
        KeyCase{"UpperCaseLetter", {Character('Q')}, 7, 8, kEventLetter, "Q", 7, 8},
        KeyCase{"HomeWithoutMouse", {testing::kHomeKey}, 70, 80, kEventLeftClick, "", 70, 80},
        KeyCase{"End", {testing::kEndKey}, 70, 80, kEventRightClick, "", 70, 80},
        KeyCase{"Escape", {kEsc}, 70, 80, kEventEscape, "", 70, 80},
        KeyCase{"OthersReturnNothing",
                {Character('5'), Character(','), Character('1'), Character(' '), testing::kF1Key,
                 testing::kTabKey, testing::kEnterKey, Character('z')},
                7,
                8,
                kEventLetter,
                "Z",
                7,
                8},
        KeyCase{"CursorUp", {testing::kUpKey, kEsc}, 100, 100, kEventEscape, "", 100, 99},
        KeyCase{"CursorDown", {testing::kDownKey, kEsc}, 100, 100, kEventEscape, "", 100, 101},
        KeyCase{"CursorLeft", {testing::kLeftKey, kEsc}, 100, 100, kEventEscape, "", 99, 100},
        KeyCase{"CursorRight", {testing::kRightKey, kEsc}, 100, 100, kEventEscape, "", 101, 100},
        KeyCase{"Digit8", {Character('8'), kEsc}, 100, 100, kEventEscape, "", 100, 95},
        KeyCase{"Digit2", {Character('2'), kEsc}, 100, 100, kEventEscape, "", 100, 105},
        KeyCase{"Digit4", {Character('4'), kEsc}, 100, 100, kEventEscape, "", 95, 100},
        KeyCase{"Digit6", {Character('6'), kEsc}, 100, 100, kEventEscape, "", 105, 100},
        KeyCase{"Keypad8NumLock", {kKeypad8, kEsc}, 100, 100, kEventEscape, "", 100, 95},
        KeyCase{"ClampTop", {testing::kUpKey, Character('8'), kEsc}, 5, 3, kEventEscape, "", 5, 0},
        KeyCase{
            "ClampLeft", {testing::kLeftKey, Character('4'), kEsc}, 3, 5, kEventEscape, "", 0, 5},
        KeyCase{"ClampRight",
                {testing::kRightKey, Character('6'), kEsc},
                317,
                5,
                kEventEscape,
                "",
                319,
                5},
        KeyCase{"ClampBottom",
                {Character('2'), testing::kDownKey, kEsc},
                5,
                197,
                kEventEscape,
                "",
                5,
                199},
        KeyCase{"HomeAfterMoving",
                {Character('6'), testing::kDownKey, testing::kHomeKey},
                10,
                10,
                kEventLeftClick,
                "",
                15,
                11}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// What the screen shows while PollEvent waits, taken at a retrace, and after it returned.
class PointerDrawing : public PollEventWithoutMouse,
                       public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PointerDrawing, DrawsTheArrowOrOnePixelAndRestores) {
    const auto [x, y] = GetParam();
    state_.MouseX = static_cast<int16_t>(x), state_.MouseY = static_cast<int16_t>(y);
    Surface shown;
    // The screen is copied while the pointer is up, and only then is Escape queued; the other way
    // round the wait could end and restore the pixels first.
    frontend_.at(3, [&, this] {
        shown = ReadSurface(pc_, kScreen);
        pc_.keyboard().queue_key(testing::kEscapeKey);
    });
    ASSERT_TRUE(Poll());
    EXPECT_EQ(ReadSurface(pc_, kScreen), screen_) << "restored without a trace";

    Surface expected = screen_;
    // The arrow is 8 pixels wide and 11 high, so it fits up to x 312 (columns 312 to 319) and y
    // 189 (rows 189 to 199). Its shape starts at byte 88 of PointerImage, after 8 * 11 bytes for
    // the pixels saved under it. Only 0xFF bytes are drawn; elsewhere the screen shows through.
    if (x < 313 && y < 190) {
        for (int row = 0; row < 11; ++row)
            for (int column = 0; column < 8; ++column)
                if (state_.PointerImage[88 + 8 * row + column] == 0xFF)
                    expected[(y + row) * 320 + x + column] = 255;
    } else {
        // Where the whole arrow would not fit, only the tip is drawn, so nothing wraps onto the
        // next row or runs past the screen.
        expected[y * 320 + x] = 255;
    }
    EXPECT_EQ(shown, expected);
}

// The positions sit on both sides of each limit: (312, 189) is the last place for a full arrow,
// while (313, 189) and (312, 190) each go over by one pixel in one direction.
INSTANTIATE_TEST_SUITE_P(Positions, PointerDrawing,
                         ::testing::Values(std::pair{100, 50}, std::pair{0, 0}, std::pair{312, 189},
                                           std::pair{313, 0}, std::pair{319, 199},
                                           std::pair{0, 190}, std::pair{313, 189},
                                           std::pair{312, 190}));

TEST(PointerShape, IsTheArrow) {
    state::AppState state;
    // Filling the image with 7, which is neither shape value, shows which bytes LoadPointerShape
    // writes: each shape byte must become 0xFF or 0, so even the blank ones have to be stored.
    state.PointerImage.fill(7);
    LoadPointerShape(state);
    const char* rows[11] = {"#.......", "##......", "###.....", "####....", "#####...", "######..",
                            "#######.", "########", "######..", "######..", "##...##."};
    for (int row = 0; row < 11; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(state.PointerImage[88 + 8 * row + column],
                      rows[row][column] == '#' ? 0xFF : 0)
                << row << "," << column;
    EXPECT_EQ(state.PointerImage[0], 7) << "the save-under half is left alone";
}

}  // namespace
}  // namespace voxar::ui

// LineInput with keys queued in the keyboard: the edited text, the values it hands back and what
// stays on the screen (compared with the same texts drawn directly).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit_test_support.h"
#include "ui/line_input.h"
#include "ui/text.h"

namespace voxar::ui {
namespace {

using testing::Character;
using testing::ReadSurface;
using testing::Surface;

constexpr uint16_t kScreen = state::segments::kScreen;
// Not 0, so a cell that LineInput cleared to 0 instead of to the given background would show up in
// the screen comparisons.
constexpr uint16_t kBackground = 2;
constexpr uint16_t kColour = 12;
constexpr uint16_t kX = 10, kY = 101;

class LineInputTest : public ::testing::Test {
  protected:
    LineInputTest() : frontend_(pc_) {
        // 64000 pixels are the whole 320 by 200 screen, so a stray pixel anywhere makes a
        // comparison fail.
        testing::WriteSurface(pc_, kScreen, Surface(64000, kBackground));
    }

    void Queue(const std::vector<pc::KeyPress>& keys) {
        for (const pc::KeyPress& k : keys)
            pc_.keyboard().queue_key(k);
    }

    // Runs the field with prompt "NAME:" at (10, 101).
    bool Run(std::string& text, uint16_t scale, uint16_t length) {
        // LineInput changes both values through references, so they are set again for each call
        // and the tests read the results from the members.
        x_ = kX;
        length_ = length;
        return testing::Finishes(
            [&] { LineInput(pc_, "NAME:", text, x_, kY, kColour, kBackground, scale, length_); });
    }

    // The screen as DrawText leaves it with these texts on a clear background.
    static Surface Expected(const std::string& shown, uint16_t scale) {
        // A second Pc keeps the reference drawing apart from the screen under test.
        pc::Pc reference;
        testing::WriteSurface(reference, kScreen, Surface(64000, kBackground));
        DrawText(reference, shown, kX, kY, kColour, scale, kScreen);
        return ReadSurface(reference, kScreen);
    }

    // Must stay ahead of frontend_, which is constructed from it; members are initialised in the
    // order of their declaration.
    pc::Pc pc_;
    testing::ScriptedFrontend frontend_;
    uint16_t x_ = 0, length_ = 0;
};

TEST_F(LineInputTest, TypedTextIsUpperCaseAndTheCursorGoesAtEnter) {
    std::string text;
    testing::QueueText(pc_, "ab, 1!~");
    Queue({testing::kEnterKey});
    ASSERT_TRUE(Run(text, 2, 20));
    EXPECT_EQ(text, "AB, 1!~");
    EXPECT_EQ(x_, kX + 5 * 8) << "past the prompt";
    // The length goes in as 20 characters and comes back as a pixel position: 10 + 40 for the
    // prompt + 160 for the field = 210, at 8 pixels a character in scale 2.
    EXPECT_EQ(length_, kX + 5 * 8 + 20 * 8) << "the field's right end";
    EXPECT_EQ(ReadSurface(pc_, kScreen), Expected("NAME:AB, 1!~", 2));
}

TEST_F(LineInputTest, ShowsTextAndCursorWhileWaiting) {
    std::string text = "SONG";
    Surface waiting;
    // Takes the screen while the field waits, then queues the Enter that ends it; no other key is
    // queued in this test.
    frontend_.at(3, [&] {
        waiting = ReadSurface(pc_, kScreen);
        pc_.keyboard().queue_key(testing::kEnterKey);
    });
    ASSERT_TRUE(Run(text, 1, 8));
    EXPECT_EQ(waiting, Expected("NAME:SONG_", 1));
    EXPECT_EQ(text, "SONG");
}

TEST_F(LineInputTest, FullFieldTakesNoMoreUntilBackspace) {
    // The text fills all 20 places, so Y and Z are dropped. Backspace frees one place, which Q
    // takes, and R is dropped again.
    std::string text(20, 'X');
    testing::QueueText(pc_, "YZ");
    Queue({testing::kBackspaceKey});
    testing::QueueText(pc_, "QR");
    Queue({testing::kEnterKey});
    ASSERT_TRUE(Run(text, 1, 20));
    EXPECT_EQ(text, std::string(19, 'X') + "Q");
    EXPECT_EQ(ReadSurface(pc_, kScreen), Expected("NAME:" + text, 1));
}

TEST_F(LineInputTest, BackspaceErasesTheLastCharacter) {
    std::string text = "AB";
    Queue({testing::kBackspaceKey});
    Surface waiting;
    frontend_.at(3, [&] {
        waiting = ReadSurface(pc_, kScreen);
        pc_.keyboard().queue_key(testing::kEnterKey);
    });
    ASSERT_TRUE(Run(text, 2, 10));
    EXPECT_EQ(text, "A");
    // Both the B and the old cursor behind it must be gone, with the new cursor in B's place.
    EXPECT_EQ(waiting, Expected("NAME:A_", 2));
    EXPECT_EQ(ReadSurface(pc_, kScreen), Expected("NAME:A", 2));
}

TEST_F(LineInputTest, BackspaceOnAnEmptyTextDoesNothing) {
    std::string text;
    // The K must land directly behind the prompt, so the two backspaces may neither move the
    // position nor erase part of "NAME:".
    Queue({testing::kBackspaceKey, testing::kBackspaceKey, Character('k'), testing::kEnterKey});
    ASSERT_TRUE(Run(text, 1, 10));
    EXPECT_EQ(text, "K");
    EXPECT_EQ(ReadSurface(pc_, kScreen), Expected("NAME:K", 1));
}

TEST_F(LineInputTest, EscapeEmptiesTheTextButLeavesItOnTheScreen) {
    std::string text = "OLD";
    Queue({Character('x'), testing::kEscapeKey});
    ASSERT_TRUE(Run(text, 1, 10));
    EXPECT_EQ(text, "");
    // The typed x was added as X before Escape, and the cursor is removed as it is after Enter.
    EXPECT_EQ(ReadSurface(pc_, kScreen), Expected("NAME:OLDX", 1));
}

TEST_F(LineInputTest, CursorFunctionKeysAndTabAreIgnored) {
    std::string text;
    // The b comes after the ignored keys to show that none of them ended the field or left a
    // character in it.
    Queue({testing::kUpKey, testing::kLeftKey, testing::kF1Key, testing::kTabKey, testing::kHomeKey,
           Character('b'), testing::kEnterKey});
    ASSERT_TRUE(Run(text, 1, 10));
    EXPECT_EQ(text, "B");
    EXPECT_EQ(ReadSurface(pc_, kScreen), Expected("NAME:B", 1));
}

}  // namespace
}  // namespace voxar::ui

// The script parser: what each command turns into and which lines it refuses.
#include <gtest/gtest.h>

#include "bad_script_lines.h"
#include "host/script.h"

namespace voxar::host {
namespace {

// The indexes below count actions, not lines: the 11 command lines give 17 actions, because click
// expands to five and "type a B" to three.
TEST(Script, CommandsExpandToTheirActionsWithTheirLines) {
    ParsedScript parsed = ParseScript(
        "# a comment\n"
        "\n"
        "   wait 3\r\n"
        "wait idle\n"
        "move 319 199\n"
        "click 0 0\n"
        "down right\n"
        "up right\n"
        "key esc\n"
        "key #\n"
        "type a B\n"
        "shot out dir/shot 1.png  \n"
        "quit\n");
    ASSERT_FALSE(parsed.error.has_value()) << parsed.error->message;
    const auto& c = parsed.commands;
    ASSERT_EQ(c.size(), 17u);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(std::get<WaitFrames>(c[0].action).frames, 3u);
    EXPECT_TRUE(std::holds_alternative<WaitIdle>(c[1].action));
    EXPECT_EQ(std::get<MovePointer>(c[2].action).x, 319);
    EXPECT_EQ(std::get<MovePointer>(c[2].action).y, 199);
    // click = move, down left, wait 2, up left, wait 2, all on line 6
    EXPECT_EQ(std::get<MovePointer>(c[3].action).x, 0);
    EXPECT_TRUE(std::get<SetButton>(c[4].action).down);
    EXPECT_EQ(std::get<SetButton>(c[4].action).button, pc::MouseButton::kLeft);
    EXPECT_EQ(std::get<WaitFrames>(c[5].action).frames, 2u);
    EXPECT_FALSE(std::get<SetButton>(c[6].action).down);
    EXPECT_EQ(std::get<WaitFrames>(c[7].action).frames, 2u);
    for (int i = 3; i <= 7; ++i)
        EXPECT_EQ(c[static_cast<size_t>(i)].line, 6);
    EXPECT_EQ(std::get<SetButton>(c[8].action).button, pc::MouseButton::kRight);
    EXPECT_TRUE(std::get<SetButton>(c[8].action).down);
    EXPECT_FALSE(std::get<SetButton>(c[9].action).down);
    EXPECT_EQ(std::get<PressKey>(c[10].action).key.character, 0x1B);
    // A # opens a comment at the start of a line, but as the argument of key it is an ordinary
    // character.
    EXPECT_EQ(std::get<PressKey>(c[11].action).key.character, '#');
    // type: every character of the rest of the line, the space included
    EXPECT_EQ(std::get<PressKey>(c[12].action).key.character, 'a');
    EXPECT_EQ(std::get<PressKey>(c[13].action).key.character, ' ');
    EXPECT_EQ(std::get<PressKey>(c[13].action).key.scan, 0x39);
    EXPECT_EQ(std::get<PressKey>(c[14].action).key.character, 'B');
    // The space inside the path belongs to it, while the two after .png are cut off.
    EXPECT_EQ(std::get<TakeShot>(c[15].action).path, "out dir/shot 1.png");
    EXPECT_TRUE(std::holds_alternative<Quit>(c[16].action));
    EXPECT_EQ(c[16].line, 13);
}

// One space separates type from its text. The second space and the one after x are text, so three
// key presses come out.
TEST(Script, TypeKeepsLeadingAndTrailingSpacesOfItsText) {
    ParsedScript parsed = ParseScript("type  x \n");
    ASSERT_FALSE(parsed.error.has_value());
    ASSERT_EQ(parsed.commands.size(), 3u);
    EXPECT_EQ(std::get<PressKey>(parsed.commands[0].action).key.character, ' ');
    EXPECT_EQ(std::get<PressKey>(parsed.commands[1].action).key.character, 'x');
    EXPECT_EQ(std::get<PressKey>(parsed.commands[2].action).key.character, ' ');
}

TEST(Script, BadLinesAreRefusedWithTheirLineNumber) {
    for (const char* line : testing::kBadScriptLines) {
        ParsedScript parsed = ParseScript(std::string("wait 1\n# fine\n") + line + "\nquit\n");
        ASSERT_TRUE(parsed.error.has_value()) << line;
        EXPECT_EQ(parsed.error->line, 3) << line;
        EXPECT_FALSE(parsed.error->message.empty());
    }
}

TEST(Script, TypeTypesATabWithTheTabKey) {
    ParsedScript parsed = ParseScript("type a\tb\n");
    ASSERT_FALSE(parsed.error.has_value()) << parsed.error->message;
    ASSERT_EQ(parsed.commands.size(), 3u);
    // Index 1 is the tab between a and b. It must carry the character code and the scan code of
    // the Tab key, as a real press would.
    pc::KeyPress tab = std::get<PressKey>(parsed.commands[1].action).key;
    EXPECT_EQ(tab.character, 0x09);
    EXPECT_EQ(tab.scan, 0x0F);
}

// A message quotes the line's words as printable text of at most 80 characters.
TEST(Script, MessagesShowTheLineAsShortPrintableText) {
    const std::string huge(10'000'000, 'w');
    // The explicit lengths keep the zero bytes inside the text, since a string built from the bare
    // literal would end at the first one. The minus 1 leaves out the literal's own terminator.
    const std::string cases[] = {
        std::string("jump\0\x1b[2J", sizeof "jump\0\x1b[2J" - 1),
        "\x01\x02\x7f",
        huge,
        "wait " + huge,
        "key " + huge,
        "move " + huge + " 1",
        std::string("shot a\0b.png", sizeof "shot a\0b.png" - 1),
    };
    for (const std::string& line : cases) {
        ParsedScript parsed = ParseScript(line + "\n");
        ASSERT_TRUE(parsed.error.has_value()) << line.substr(0, 20);
        const std::string& message = parsed.error->message;
        // With at most 80 characters quoted from the line, 120 leaves 40 for the words around
        // them.
        EXPECT_LE(message.size(), 120u) << line.substr(0, 20);
        for (char c : message) {
            // The value is printed as a number, so a failure does not send the raw control byte to
            // the terminal.
            ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << line.substr(0, 20) << ": " << int{c};
        }
    }
}

}  // namespace

}  // namespace voxar::host

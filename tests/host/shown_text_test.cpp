// Text quoted in messages: printable, escaped where it is not, and at most 80 characters.
#include "host/shown_text.h"

#include <gtest/gtest.h>

namespace voxar::host {
namespace {

TEST(ShownText, EscapesWhatIsNotPrintableAndCutsWhatIsTooLong) {
    const std::string eighty(80, 'a');
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"wait 1", "wait 1"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J\x7f\xc3\xa9", "\\x1B[2J\\x7F\\xC3\\xA9"},
        {eighty, eighty},                              // just fits
        {eighty + "b", std::string(77, 'a') + "..."},  // one more: cut, with the mark
        {std::string(76, 'a') + "\x01" + "zzzz", std::string(76, 'a') + "..."},  // no half escape
        {std::string(10'000'000, 'x'), std::string(77, 'x') + "..."},
    };
    for (const Case& c : cases) {
        std::string shown = ShownText(c.text);
        EXPECT_EQ(shown, c.shown) << c.shown;
        EXPECT_LE(shown.size(), kShownTextLimit);
    }
}

}  // namespace
}  // namespace voxar::host

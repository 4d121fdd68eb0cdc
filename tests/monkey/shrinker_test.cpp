// The shrinker keeps exactly what the failure needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "monkey/shrinker.h"

namespace voxar::monkey {
namespace {

std::string EventScript(int count) {
    std::string script;
    for (int i = 0; i < count; ++i)
        script += "# " + std::to_string(i) + " main\nclick " + std::to_string(i) + " 1\nwait 2\n";
    return script;
}

TEST(Shrinker, SplitsAtTheEventHeaders) {
    // Lines before the first header form a piece of their own, so the pieces joined in order give
    // back the script.
    const auto events = SplitEvents("wait idle\n# 0 main\nkey a\nwait 1\n# 1 help\nkey b\n");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "wait idle\n");
    EXPECT_EQ(events[1], "# 0 main\nkey a\nwait 1\n");
    EXPECT_EQ(events[2], "# 1 help\nkey b\n");
}

// The failure needs two events far apart, in their order, and one of their lines each.
TEST(Shrinker, KeepsOnlyTheLinesTheFailureNeeds) {
    int runs = 0;
    const auto fails = [&runs](const std::string& script) {
        ++runs;
        // The leading "click " keeps this from matching inside "click 17 1", and the line end from
        // matching a longer line.
        const size_t first = script.find("click 7 1\n");
        const size_t second = script.find("click 61 1\n");
        return first != std::string::npos && second != std::string::npos && first < second;
    };
    const std::string script = EventScript(80);
    // Shrinking starts from a script that fails; this check also counts as one of the runs.
    ASSERT_TRUE(fails(script));
    EXPECT_EQ(Shrink(script, fails), "click 7 1\nclick 61 1\n");
    // The script has 80 events of 3 lines, 240 in all, so trying each line once would already
    // break this limit.
    EXPECT_LT(runs, 200);
}

TEST(Shrinker, AScriptThatNeedsEveryEventStaysWhole) {
    const std::string script = EventScript(5);
    const auto fails = [](const std::string& s) {
        for (int i = 0; i < 5; ++i)
            if (s.find("click " + std::to_string(i) + " 1\n") == std::string::npos) return false;
        return s.find("wait 2") != std::string::npos;
    };
    const std::string shrunk = Shrink(script, fails);
    EXPECT_TRUE(fails(shrunk));
    // Of 15 lines the 5 headers and 4 of the waits can go. Any one wait will do, so the lines are
    // counted, not compared.
    EXPECT_EQ(std::count(shrunk.begin(), shrunk.end(), '\n'), 6) << shrunk;  // 5 clicks, 1 wait
}

}  // namespace
}  // namespace voxar::monkey

// The run-time error report: a failure while the main screen runs becomes one message that the
// STATUS line shows when the loop next comes back to its top, and clears on the turn after.
#include <gtest/gtest.h>

#include <string>

#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

TEST(ErrorReport, TheLastFailureIsShownAtTheNextTurnOfTheLoopAndClearedAtTheOneAfter) {
    pc::Pc pc(VoxarConfig());
    const std::string nothing = Click(10, 160) + Settle();  // a click on no zone
    std::string waiting, shown, cleared;
    RunInProcess(pc, {{"wait idle\n" + nothing,
                       [&](pc::Pc& m) {
                           m.faults().report(53);                // as a DOS file call that failed
                           m.memory().read8(m.memory().size());  // an access outside memory
                       }},
                      {Settle(), [&](pc::Pc& m) { waiting = StatusLine(ScreenOf(m)); }},
                      {nothing, [&](pc::Pc& m) { shown = StatusLine(ScreenOf(m)); }},
                      {nothing, [&](pc::Pc& m) { cleared = StatusLine(ScreenOf(m)); }}});
    EXPECT_EQ(waiting, "");
    // The degree sign after "N" (code F8h) is the font's small ring.
    EXPECT_EQ(shown, "VX-DOS: ERROR N\xF8 200 FOUND!");
    EXPECT_EQ(cleared, "");
}

}  // namespace
}  // namespace voxar::shell::testing

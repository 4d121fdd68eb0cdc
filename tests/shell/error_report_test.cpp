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

// What the program installs on the machine goes with it: afterwards a fault reaches no report of a
// state record that no longer exists, and the host's quit query gets the default handler's answer.
TEST(ErrorReport, TheReportAndTheQuitHookLeaveTheMachineWhenTheProgramEnds) {
    pc::Pc pc(VoxarConfig());
    const pc::FarPointer break_vector = pc.cpu().vector(0x23);
    auto ask_host_query = [&pc] {
        pc::Registers r;
        r.ax = 0x5651;
        pc.call_routine(pc.cpu().vector(0x23), r);
        return r.ax;
    };
    bool sink_while_running = false;
    uint16_t answer_while_running = 0;
    RunInProcess(pc, {{"wait idle\n" + ClickDevice(2), [&](pc::Pc& m) {
                           sink_while_running = m.faults().has_sink();
                           answer_while_running = ask_host_query();
                       }}});
    EXPECT_TRUE(sink_while_running);
    EXPECT_EQ(answer_while_running, 1);  // a song exists on AdLib
    EXPECT_FALSE(pc.faults().has_sink());
    EXPECT_EQ(pc.cpu().vector(0x23), break_vector);
    EXPECT_EQ(ask_host_query(), 0x5651);
}

}  // namespace
}  // namespace voxar::shell::testing

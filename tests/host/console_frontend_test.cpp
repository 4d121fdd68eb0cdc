// The real-time console frontend runs a program to its end (a few frames, paced; no time is
// asserted) and keeps no audio that nobody would take.
#include <gtest/gtest.h>

#include "host/console_frontend.h"
#include "host/run_program.h"

namespace voxar::host {
namespace {

TEST(ConsoleFrontend, RunsTheProgramToItsExitCodeWithoutHoardingSamples) {
    pc::Pc pc;
    ConsoleFrontend frontend(pc);
    int status = RunProgram(pc, frontend, [&pc](pc::Machine&) {
        pc::Pc& m = pc;  // the test program looks at the whole machine
        while (m.retraces() < 3)
            m.advance(1000);
        m.sound().render_to(m.now());
        pc::Registers r;
        r.ax = 0x4C03;
        m.cpu().interrupt(0x21, r);
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(pc.retraces(), 3u);
    EXPECT_GT(pc.sound().samples_rendered(), 0u);
    EXPECT_TRUE(pc.sound().take_samples().empty());
}

}  // namespace
}  // namespace voxar::host

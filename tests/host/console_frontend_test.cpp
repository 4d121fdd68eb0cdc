// The real-time console frontend runs a program to its end (a few frames, paced; no time is
// asserted) and keeps no audio that nobody would take.
#include <gtest/gtest.h>

#include "host/console_frontend.h"
#include "host/run_program.h"

namespace voxar::host {
namespace {

TEST(ConsoleFrontend, RunsTheProgramToItsExitCodeWithoutHoardingSamples) {
    pc::Pc pc;
    ConsoleFrontend frontend(pc, "voxar", "no display");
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

// Without a window the picture and all input are missing: the run ends when the program sets the
// picture mode, with status 1; text modes go on.
TEST(ConsoleFrontend, ThePictureModeEndsTheRunWithStatusOne) {
    struct Case {
        uint8_t mode;
        int status;
        bool went_on;
    };
    const Case cases[] = {{0x13, 1, false}, {0x03, 5, true}};
    for (const Case& c : cases) {
        pc::Pc pc;
        ConsoleFrontend frontend(pc, "voxar", "no display");
        bool went_on = false;
        int status = RunProgram(pc, frontend, [&](pc::Machine& m) {
            pc::Registers r;
            r.ax = c.mode;  // AH 0: set the video mode
            m.cpu().interrupt(0x10, r);
            went_on = true;
            r.ax = 0x4C05;
            m.cpu().interrupt(0x21, r);
        });
        EXPECT_EQ(status, c.status) << int{c.mode};
        EXPECT_EQ(went_on, c.went_on) << int{c.mode};
    }
}

}  // namespace
}  // namespace voxar::host

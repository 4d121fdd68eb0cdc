// What the watch reports, on small programs that do each wrong thing on purpose.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/run_program.h"
#include "monkey/watch.h"
#include "pc/pc.h"

namespace voxar::monkey {
namespace {

// Reads the keyboard for ever, as a program waiting for input does.
void PollForever(pc::Machine& pc) {
    for (;;) {
        // Rebuilt each round, because the interrupt writes its answer into r and could overwrite
        // the function number in AH.
        pc::Registers r;
        r.ax = 0x0100;
        pc.cpu().interrupt(0x16, r);
    }
}

void SetMode(pc::Machine& pc, uint8_t mode) {
    pc::Registers r;
    r.ax = mode;
    pc.cpu().interrupt(0x10, r);
}

void Exit(pc::Machine& pc, uint8_t code) {
    pc::Registers r;
    // Function 4Ch ends the program with AL as its status: code 1 makes 0x4C01.
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    pc.cpu().interrupt(0x21, r);
}

struct Watched {
    std::optional<Finding> finding;
    bool quit = false;
};

// Runs the program on a new machine with the script as its whole input. The results are read after
// the run, so RunProgram must come back even from a program that loops for ever.
Watched RunWatched(const host::Program& program, const std::string& script) {
    pc::Pc pc;
    bool given = false;
    Watch watch(pc, [&]() -> std::optional<std::string> {
        // The first call hands over the script and later ones get nullopt, which marks the end of
        // the input.
        if (given) return std::nullopt;
        given = true;
        return script;
    });
    host::RunProgram(pc, watch, program);
    return {watch.finding(), watch.quit()};
}

TEST(Findings, AProgramThatWaitsForInputFindsNothing) {
    const Watched w = RunWatched(PollForever, "wait 7000\n");  // 100 s
    // The message is evaluated only when the expectation fails, so finding is dereferenced only
    // when it holds a value.
    EXPECT_FALSE(w.finding.has_value()) << w.finding->detail;
    EXPECT_FALSE(w.quit);
}

TEST(Findings, AFaultTheMachineRefusedIsOne) {
    const Watched w = RunWatched(
        [](pc::Machine& pc) {
            pc.memory().read8(0xFFFFFF00u);  // outside the machine's memory
            // Polling on keeps the program from returning, which would be an exit finding of its
            // own.
            PollForever(pc);
        },
        "wait 10\n");
    ASSERT_TRUE(w.finding.has_value());
    EXPECT_EQ(w.finding->kind, "fault");
    EXPECT_NE(w.finding->detail.find("error 200"), std::string::npos) << w.finding->detail;
}

TEST(Findings, AMinuteWithoutReadingKeyboardOrMouseIsAHang) {
    const Watched w = RunWatched(
        [](pc::Machine& pc) {
            // One early read does not excuse the silence after it: 7000 at 70 to the second is 100
            // s, well over the minute.
            pc::Registers r;
            r.ax = 0x0100;
            pc.cpu().interrupt(0x16, r);
            for (;;)
                pc.cpu().in(0x61);  // time passes, nothing is read from the user
        },
        "wait 7000\n");
    ASSERT_TRUE(w.finding.has_value());
    EXPECT_EQ(w.finding->kind, "hang");
}

TEST(Findings, AnEndOtherThanTheQuitIsOne) {
    struct Case {
        const char* name;
        host::Program program;
        bool finding;
    };
    const Case cases[] = {
        {"the quit: mode 6, text mode, status 0",
         [](pc::Machine& pc) {
             SetMode(pc, 0x13);
             SetMode(pc, 0x06);
             SetMode(pc, 0x03);
             Exit(pc, 0);
         },
         false},
        {"status 0 straight from the picture mode",
         [](pc::Machine& pc) {
             SetMode(pc, 0x13);
             Exit(pc, 0);
         },
         true},
        {"the quit's modes, then status 1",
         [](pc::Machine& pc) {
             // The modes are those of the quit, so the status alone makes this a finding.
             SetMode(pc, 0x06);
             SetMode(pc, 0x03);
             Exit(pc, 1);
         },
         true},
        {"the program returns", [](pc::Machine& pc) { SetMode(pc, 0x03); }, true},
    };
    for (const Case& c : cases) {
        const Watched w = RunWatched(c.program, "wait 1000\n");
        EXPECT_EQ(w.finding.has_value(), c.finding) << c.name;
        EXPECT_EQ(w.quit, !c.finding) << c.name;
        if (w.finding) {
            EXPECT_EQ(w.finding->kind, "exit") << c.name;
        }
    }
}

}  // namespace
}  // namespace voxar::monkey

// From program entry to the main screen, and the ways start-up ends the program instead: too
// little extended memory (the dialog in text mode) and a processor already in virtual-86 mode.
#include <gtest/gtest.h>

#include <string>

#include "main_screen_run.h"
#include "pc/xms_driver.h"

namespace voxar::shell::testing {
namespace {

const std::string kWelcome = "WELCOME INTO THE ULTIMATE SHIP EDITOR FOR SPEAKER/ADLIB/SBPRO.";
const PanelValues kStartPanel = {"000", "001", "000", "001", "000", "000", "000", "001"};

TEST(StartUp, TheFirstScreenShowsTheDefaultsAndTheWelcomeUntilAClickComesBackToTheLoop) {
    BinaryRun run("wait idle\n" + Shot("centre.png") + Settle() + Shot("start.png") +
                  // A key that is no shortcut goes back to waiting without redrawing the line.
                  "key x\nkey 1\nkey f1\nwait idle\n" + Shot("keys.png") +
                  // A click on nothing still returns to the top of the loop.
                  Click(10, 160) + Settle() + Shot("clicked.png"));
    EXPECT_EQ(run.status(), 0) << run.err();
    Screen start = run.shot("start.png");
    EXPECT_EQ(Panel(start), kStartPanel);
    EXPECT_EQ(TextAt(start, 311, 101, 2, 1, 12), "00");  // OCTAVE
    EXPECT_EQ(NameLine(start), "");
    EXPECT_EQ(StatusLine(start), kWelcome);
    EXPECT_EQ(StatusLine(run.shot("keys.png")), kWelcome);

    // The pointer: at the centre after the mouse reset, its 8 x 11 shape ORed on in colour 255;
    // in the last columns it is a single pixel.
    const char* const kShape[11] = {"#.......", "##......", "###.....", "####....",
                                    "#####...", "######..", "#######.", "########",
                                    "######..", "######..", "##...##."};
    Screen centre = run.shot("centre.png");
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 8; ++c) {
            int at = (100 + r) * 320 + 160 + c;
            EXPECT_EQ(centre[at], kShape[r][c] == '#' ? 255 : start[at]) << c << ", " << r;
        }
    EXPECT_EQ(start[199 * 320 + 319], 255);

    Screen clicked = run.shot("clicked.png");
    EXPECT_EQ(StatusLine(clicked), "");
    EXPECT_EQ(Panel(clicked), kStartPanel);
    EXPECT_TRUE(SameIn(clicked, start, {0, 0, 319, 110}));
}

TEST(StartUp, TooLittleExtendedMemoryShowsTheDialogInTextModeAndEndsAfterItsAnswer) {
    struct Case {
        const char* keys;
        int status;  // 0: still waiting when the script ran out
    };
    const Case cases[] = {
        {"key x\nkey enter\n", 0}, {"key o\n", 1}, {"key C\n", 1}, {"key space\nkey c\n", 1}};
    for (const Case& c : cases) {
        BinaryRun run(std::string("wait idle\n") + c.keys + "wait idle\n", "--xms-kb 143");
        EXPECT_EQ(run.status(), c.status) << c.keys << run.err();
        EXPECT_NE(run.out().find("PICTA 4.0"), std::string::npos) << run.out();
        EXPECT_NE(run.out().find("YOU NEED 80 KO"), std::string::npos) << run.out();
        EXPECT_NE(run.out().find("PROGRAM !"), std::string::npos) << run.out();
    }
}

TEST(StartUp, ExactlyEightyKilobytesAfterTheReserveIsEnoughToStart) {
    BinaryRun run("wait idle\n" + Settle() + Shot("start.png"), "--xms-kb 144");
    EXPECT_EQ(run.status(), 0) << run.err();
    EXPECT_EQ(run.out().find("YOU NEED"), std::string::npos) << run.out();
    EXPECT_NE(run.out().find("CPU found in REAL mode."), std::string::npos) << run.out();
    EXPECT_EQ(Panel(run.shot("start.png")), kStartPanel);
}

TEST(StartUp, AModifiedProgramImageEndsTheProgramBeforeTheMemoryManagerStarts) {
    pc::PcConfig config = VoxarConfig();
    config.program_image.back() ^= 0x01;  // a byte of the widget picture's trailer
    pc::Pc pc(config);
    InProcessRun run = RunInProcess(pc, {{"wait idle\n", nullptr}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.find("Morvane"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("VOXAR2_4.EXE"), std::string::npos) << run.out;
    EXPECT_EQ(pc.xms().free_kb(), config.xms_free_kb);
}

TEST(StartUp, AProcessorAlreadyInVirtual86ModeEndsTheProgramBeforeAnyAllocation) {
    pc::PcConfig config = VoxarConfig();
    config.cpu_already_protected = true;
    pc::Pc pc(config);
    InProcessRun run = RunInProcess(pc, {{"wait idle\n", nullptr}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "\nMorvane 32 bits memory manager by [ZEPHYRINE].\n\n"
              "Sorry but your CPU is allready in protected mode (Virtual 86), kill all memory\n"
              "manager like EMM386, QEMM386, WINDOWS/3 (what ?) and use only an XMS driver\n"
              "like HIMEM.SYS.\n");
    EXPECT_EQ(pc.xms().free_kb(), config.xms_free_kb);
}

}  // namespace
}  // namespace voxar::shell::testing

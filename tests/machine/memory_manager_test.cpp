// The start of the extended-memory manager on the machines it meets, and its release.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/flat_memory.h"
#include "machine/memory_manager.h"
#include "machine/retrace.h"
#include "machine/text_dialog.h"
#include "machine_test_support.h"
#include "pc/bios_keyboard.h"
#include "pc/unwind.h"
#include "pc/xms_driver.h"

namespace voxar::machine {
namespace {

// The banner is printed before the processor check decides anything, so it also precedes the
// Virtual 86 refusal. The second line appears only on the real-mode path.
const std::string kBanner = "\nMorvane 32 bits memory manager by [ZEPHYRINE].\n\n";
const std::string kRealMode =
    "CPU found in REAL mode. Initialising REAL FLAT MODE memory manager.\n";

// What the dialog was given, with the clock and the retrace count at that moment, so a test can
// measure the wait before it.
struct Asked {
    std::string title, message;
    pc::Tick at = 0;
    uint64_t retraces = 0;
};

// One machine with its recorded screen and manager state. The frontend is set in the constructor
// body because screen is declared after pc and does not exist yet while pc is being initialised.
struct Start {
    explicit Start(pc::PcConfig config) : pc(std::move(config)) { pc.set_frontend(&screen); }

    // Runs the start-up with a dialog that answers `answer`; the exit code if the program ended.
    std::optional<int> Run(uint16_t answer = 1) {
        // The emulated program ends by throwing ProgramExited. Catching it here turns the exit
        // into a value, and nullopt means that the start-up returned normally.
        try {
            StartFlatMemory(pc, state, [&](std::string_view title, std::string_view message) {
                // The views are copied into strings because the test reads them after the start-up
                // has ended.
                asked = Asked{std::string(title), std::string(message), pc.now(), pc.retraces()};
                return answer;
            });
        } catch (const pc::ProgramExited& end) {
            return end.exit_code;
        }
        return std::nullopt;
    }

    pc::Pc pc;
    testing::TextRecorder screen;
    MemoryManagerState state;
    std::optional<Asked> asked;
};

pc::PcConfig WithFreeKb(uint32_t kb) {
    pc::PcConfig config;
    config.xms_free_kb = kb;
    return config;
}

TEST(StartFlatMemory, TakesAllButSixtyFourKilobytesAndEntersFlatMode) {
    // 144 - 64 leaves exactly the 80 KB that the dialog's message asks for. 40000 - 64 leaves
    // 39936 KB.
    for (uint32_t free_kb : {144u, 40000u}) {  // the least that passes; more than 32 MB
        Start start(WithFreeKb(free_kb));
        EXPECT_EQ(start.Run(), std::nullopt) << free_kb;
        EXPECT_FALSE(start.asked.has_value());
        EXPECT_EQ(start.screen.out, kBanner + kRealMode);
        const MemoryManagerState& s = start.state;
        EXPECT_EQ(s.ExtendedBlockSize, free_kb - 64);
        EXPECT_EQ(s.ExtendedBlockBase, pc::Memory::kExtendedBase);
        EXPECT_EQ(s.SongAddress, s.ExtendedBlockBase);
        EXPECT_EQ(s.PatternAreaAddress, s.ExtendedBlockBase + 16660);
        EXPECT_EQ(start.pc.xms().free_kb(), 64u);
        EXPECT_TRUE(start.pc.cpu().flat_segment_limits());

        // The whole block is reachable through flat addresses.
        const FlatAddress last = s.ExtendedBlockBase + s.ExtendedBlockSize * 1024u - 4;
        // The last double word starts four bytes before the block's end: with 144 KB free the
        // block is 80 * 1024 = 81920 bytes, and this offset is 81916.
        FlatWriteDword(start.pc, last, 0xCAFEF00D);
        EXPECT_EQ(FlatReadDword(start.pc, last), 0xCAFEF00Du);
        EXPECT_EQ(start.pc.faults().count(), 0u);

        StopFlatMemory(start.pc, s);
        // Releasing the block brings the driver's free count back to where it started, 64 KB plus
        // the block.
        EXPECT_EQ(start.pc.xms().free_kb(), free_kb);
        EXPECT_TRUE(start.pc.cpu().flat_segment_limits());  // the limits stay raised
    }
}

TEST(StartFlatMemory, TooLittleMemoryOrNoDriverShowsTheDialogAndEnds) {
    pc::PcConfig no_driver;
    no_driver.xms_driver = false;
    // 143 KB leaves 79, one short of the limit. With 63 or 1 the subtraction of 64 would fall
    // below zero and wrap to a huge size in unsigned arithmetic, so these must be refused too.
    const pc::PcConfig machines[] = {no_driver, WithFreeKb(143), WithFreeKb(63), WithFreeKb(1)};
    for (const pc::PcConfig& config : machines) {
        // Both answers lead to exit code 1: the dialog's result does not let the program go on.
        for (uint16_t answer : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "driver " << config.xms_driver << " free "
                                              << config.xms_free_kb << " answer " << answer);
            // A fresh machine for each answer, so that nothing from the previous run counts.
            Start start(config);
            EXPECT_EQ(start.Run(answer), 1);
            ASSERT_TRUE(start.asked.has_value());
            EXPECT_EQ(start.asked->title, "PICTA 4.0");
            EXPECT_EQ(start.asked->message,
                      "YOU NEED 80 KO OF XMS  MEMORY TO RUN THIS    PROGRAM !");
            EXPECT_EQ(start.screen.out, kBanner + kRealMode);
            EXPECT_FALSE(start.pc.cpu().flat_segment_limits());
            if (config.xms_driver) {
                EXPECT_EQ(start.pc.xms().free_kb(), config.xms_free_kb);  // nothing kept
            }
        }
    }
}

TEST(StartFlatMemory, WaitsOneHundredAndOneRetracesAfterTheRealModeLine) {
    pc::PcConfig config;
    config.xms_driver = false;
    Start start(config);
    // Port 21h is the mask register of the first interrupt controller, and FFh masks all eight of
    // its lines.
    start.pc.cpu().out(0x21, 0xFF);  // no timer interrupts: exact ticks
    EXPECT_EQ(start.Run(), 1);
    ASSERT_TRUE(start.asked.has_value());
    EXPECT_EQ(start.asked->retraces, 101u);
    // The wait ends with the read at the end of retrace 101 (1 tick); the driver check costs one
    // software interrupt.
    EXPECT_EQ(start.asked->at,
              pc::retrace_start(101) + pc::kRetraceTicks + 1 + pc::kSoftwareInterruptTicks);
    // The product is formed before the division, since 14 / 10 alone would be 1 in integer
    // arithmetic. The bound is therefore 1.4 seconds of timer input clock.
    EXPECT_GT(start.asked->at, pc::kPitInputHz * 14 / 10);  // about 1.44 s
}

TEST(StartFlatMemory, RefusesAProcessorAlreadyInVirtual86Mode) {
    pc::PcConfig config;
    config.cpu_already_protected = true;
    Start start(config);
    EXPECT_EQ(start.Run(), 1);
    EXPECT_EQ(start.screen.out,
              kBanner +
                  "Sorry but your CPU is allready in protected mode (Virtual 86), kill all memory\n"
                  "manager like EMM386, QEMM386, WINDOWS/3 (what ?) and use only an XMS driver\n"
                  "like HIMEM.SYS.\n");
    EXPECT_FALSE(start.asked.has_value());
    EXPECT_EQ(start.pc.retraces(), 0u);  // ends at once
    EXPECT_EQ(start.pc.xms().free_kb(), config.xms_free_kb);
    // EnterFlatMode records a fault when called in Virtual 86 mode, so a count of zero shows that
    // the mode was checked first.
    EXPECT_EQ(start.pc.faults().count(), 0u);  // no attempt at flat mode
}

// Keys are queued before the call, as the dialog waits until it gets an accepted one. Either
// letter case works, O giving 1 and C giving 2. In the last case C comes before o, so the first
// accepted key decides.
TEST(TextModeMessageDialog, PrintsTheWindowLinesAndWaitsForOOrC) {
    struct Case {
        std::vector<pc::KeyPress> keys;
        uint16_t answer;
    } cases[] = {
        {{{'o', 0x18}}, 1},
        {{{'O', 0x18}}, 1},
        {{{'x', 0x2D}, {0x1B, 0x01}, {'c', 0x2E}}, 2},  // other keys and Escape are ignored
        {{{0, 0x48}, {'C', 0x2E}, {'o', 0x18}}, 2},
    };
    for (const Case& c : cases) {
        pc::Pc pc;
        testing::TextRecorder screen;
        pc.set_frontend(&screen);
        for (const pc::KeyPress& key : c.keys)
            pc.keyboard().queue_key(key);
        // The message pads its lines with blanks to 15 characters: "TO RUN THIS" is 11 long and
        // has four after it. The expected screen shows the lines without those trailing blanks,
        // but keeps the double blank inside "OF XMS  MEMORY".
        EXPECT_EQ(TextModeMessageDialog(pc, "PICTA 4.0",
                                        "YOU NEED 80 KO OF XMS  MEMORY TO RUN THIS    PROGRAM !"),
                  c.answer);
        EXPECT_EQ(screen.out,
                  "PICTA 4.0\nYOU NEED 80 KO\nOF XMS  MEMORY\nTO RUN THIS\nPROGRAM !\n"
                  "[O]K  [C]ANCEL\n");
    }
}

TEST(StartFlatMemory, EndsAfterTheTextModeDialogIsAnswered) {
    pc::PcConfig config;
    // 100 - 64 leaves 36 KB, well under the 80 needed, so the start-up reaches the real dialog.
    config.xms_free_kb = 100;
    pc::Pc pc(config);
    testing::TextRecorder screen;
    pc.set_frontend(&screen);
    pc.keyboard().queue_key({'o', 0x18});
    MemoryManagerState state;
    // No expected exit code is -1, so a start-up that returns without ending the program fails the
    // check below.
    int exit_code = -1;
    try {
        StartFlatMemory(pc, state, [&pc](std::string_view title, std::string_view message) {
            return TextModeMessageDialog(pc, title, message);
        });
    } catch (const pc::ProgramExited& end) {
        exit_code = end.exit_code;
    }
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(screen.out, kBanner + kRealMode +
                              "PICTA 4.0\nYOU NEED 80 KO\nOF XMS  MEMORY\nTO RUN THIS\nPROGRAM "
                              "!\n[O]K  [C]ANCEL\n");
    // The key has left both the host's queue and the keyboard buffer, so the dialog consumed it
    // and no keystroke is left over.
    EXPECT_TRUE(pc.keyboard().host_queue_empty());
    EXPECT_EQ(pc.keyboard().buffered(), 0u);
}

}  // namespace
}  // namespace voxar::machine

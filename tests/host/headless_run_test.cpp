// Programs run in-process on the headless frontend: when script commands happen in virtual time,
// what reaches the keyboard and mouse drivers, the captures and the exit status.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <functional>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/headless_frontend.h"
#include "host/key_codes.h"
#include "host/scripted_run.h"
#include "pc/bios_keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/pc.h"
#include "test_files.h"

namespace voxar::host {
namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

// Rewinds first, because writing left the position at the end of the stream. It also closes the
// file, so it can be called once per stream, after the run is over.
std::string ReadBack(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

// The test programs look at the whole machine (its clock, its keyboard), which a real program is
// never handed: they get the Pc they run on.
using TestProgram = std::function<void(pc::Pc&)>;

// Runs the program under the script with two temporary files as its output streams and hands back
// their contents with the exit status. A script that does not parse fails the calling test here,
// so the tests below use valid scripts only.
RunResult RunScript(pc::Pc& pc, const std::string& script, const TestProgram& program,
                    HeadlessCaptures captures = {}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ScriptedRun run = RunScripted(pc, script, [&](pc::Machine&) { program(pc); },
                                  std::move(captures), {out, err, "voxar"});
    // The message is streamed only when the expectation fails, which is when the optional holds an
    // error to dereference.
    EXPECT_FALSE(run.script_error.has_value()) << run.script_error->message;
    RunResult result;
    result.status = run.status;
    result.out = ReadBack(out);
    result.err = ReadBack(err);
    return result;
}

// A program busy with something else: it reads the VGA status port (1 tick) over and over.
void Spin(pc::Pc& pc) {
    // This loop has no exit: a program that ends in Spin stops only when the script finishes or
    // the run is broken off. Code placed after a call to it is not reached.
    for (;;)
        pc.cpu().in(0x3DA);
}

// The registers come in by value, the interrupt changes this copy, and the copy is returned. The
// caller's own set keeps its values, so results have to be read from the return value.
pc::Registers Call(pc::Pc& pc, uint8_t number, pc::Registers regs) {
    pc.cpu().interrupt(number, regs);
    return regs;
}

pc::Registers WithAx(uint16_t ax) {
    pc::Registers r;
    r.ax = ax;
    return r;
}

// INT 16h function 11h sets the zero flag when the buffer is empty and leaves a waiting key where
// it is. It can therefore be polled freely, and function 10h is still needed to take the key.
bool KeyWaiting(pc::Pc& pc) {
    return (Call(pc, 0x16, WithAx(0x1100)).flags & pc::kZeroFlag) == 0;
}

TEST(HeadlessRun, WaitRunsTheClockToTheStartOfTheRetraceItNames) {
    struct Case {
        const char* script;
        uint64_t end_retrace;
    };
    // Waits add up from the start of the run. A click takes four frames of its own, two before the
    // release and two after, so wait 1 plus a click ends at retrace 5.
    const Case cases[] = {
        {"wait 1\n", 1},
        {"wait 5\nquit\n", 5},
        {"wait 2\nwait 3\n", 5},
        {"wait 0\nwait 4\n", 4},
        {"wait 1\nclick 5 5\nquit\nwait 100\n", 5},  // nothing runs after quit
    };
    for (const Case& c : cases) {
        pc::Pc pc;
        RunResult run = RunScript(pc, c.script, Spin);
        EXPECT_EQ(run.status, 0) << c.script;
        EXPECT_EQ(pc.retraces(), c.end_retrace) << c.script;
        // The clock must stand on the first tick of the retrace, not merely somewhere in its
        // frame. Spin's one-tick reads leave no room for overshoot.
        EXPECT_EQ(pc.now(), pc::retrace_start(c.end_retrace)) << c.script;
    }
}

// The closing wait 1 is required: a script without a wait ends before the program starts, and the
// lambda with its readings would never run.
TEST(HeadlessRun, CommandsBeforeTheFirstWaitHappenBeforeTheProgramStarts) {
    pc::Pc pc;
    int x = -1, y = -1;
    bool key_waiting = false;
    RunResult run = RunScript(pc, "move 10 20\nkey a\nwait 1\n", [&](pc::Pc& m) {
        pc::Registers position;  // the driver takes the host's movement at its next call
        position.ax = 3;
        m.cpu().interrupt(0x33, position);
        x = position.cx;
        y = position.dx;
        key_waiting = KeyWaiting(m);
        Spin(m);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(x, 20);  // driver coordinates: twice the pixel
    EXPECT_EQ(y, 40);
    EXPECT_TRUE(key_waiting);
}

// The script's times add up as follows: press at 1, release at 3, right button down at 5 and up at
// 6, end at 7. The program polls without pause, so each change is seen within the frame in which
// it happens.
TEST(HeadlessRun, ClickPressesAtItsFrameAndReleasesTwoFramesLater) {
    pc::Pc pc;
    struct Change {
        uint64_t retrace;
        uint16_t buttons, x, y;
    };
    // The results live outside the lambda because its loop never returns; what it recorded before
    // the run was ended is checked afterwards.
    std::vector<Change> changes;
    uint16_t presses = 0;
    RunResult run = RunScript(pc, "wait 1\nclick 100 50\ndown right\nwait 1\nup right\nwait 1\n",
                              [&](pc::Pc& m) {
                                  Call(m, 0x33, WithAx(0));  // reset: pointer at the centre
                                  uint16_t last = 0;
                                  for (;;) {
                                      pc::Registers r = Call(m, 0x33, WithAx(3));
                                      // Only a change of the button mask is recorded, bit 0 being
                                      // left and bit 1 right, so four entries cover both presses
                                      // and both releases.
                                      if (r.bx != last)
                                          changes.push_back({m.retraces(), r.bx, r.cx, r.dx});
                                      last = r.bx;
                                      // Function 5 with BX 0 returns the left button's presses
                                      // since the previous such call and clears that count.
                                      // Summing over all polls gives the total for the run, and a
                                      // press reported twice would show as 2.
                                      pc::Registers left = WithAx(5);
                                      left.bx = 0;
                                      presses += Call(m, 0x33, left).bx;
                                  }
                              });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].retrace, 1u);  // down left at retrace 1
    EXPECT_EQ(changes[0].buttons, 1);
    EXPECT_EQ(changes[0].x, 200);
    EXPECT_EQ(changes[0].y, 100);
    EXPECT_EQ(changes[1].retrace, 3u);  // up left after wait 2
    EXPECT_EQ(changes[1].buttons, 0);
    EXPECT_EQ(changes[2].retrace, 5u);  // the click's own wait 2 is over
    EXPECT_EQ(changes[2].buttons, 2);
    EXPECT_EQ(changes[3].retrace, 6u);
    EXPECT_EQ(changes[3].buttons, 0);
    EXPECT_EQ(presses, 1);  // the driver counted the click's press once
    EXPECT_EQ(pc.retraces(), 7u);
}

// The script types 20 characters and 5 named keys before its first wait, 25 in all. With 15 in the
// buffer, ten are still outstanding when the program begins to read.
TEST(HeadlessRun, KeysTypedAheadWaitForRoomInTheBiosBufferAndNoneIsLost) {
    pc::Pc pc;
    const std::string text = "The quick brown fox!";
    size_t buffered_before_reading = 0;
    std::vector<uint16_t> read;
    RunResult run =
        RunScript(pc, "type " + text + "\nkey esc\nkey f1\nkey enter\nkey kp8\nkey f11\nwait 3\n",
                  [&](pc::Pc& m) {
                      while (m.retraces() < 2)
                          m.cpu().in(0x3DA);  // busy for two frames
                      buffered_before_reading = m.keyboard().buffered();
                      // The loop stops at the first poll that finds nothing, so the outstanding
                      // keys have to move up as soon as reading makes room. A gap would end the
                      // loop early and leave the list short.
                      while (KeyWaiting(m))
                          read.push_back(Call(m, 0x16, WithAx(0x1000)).ax);
                      Spin(m);
                  });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(buffered_before_reading, 15u);  // the BIOS buffer's 16 words hold 15 keys

    std::vector<uint16_t> expected;
    for (char c : text) {
        // Function 10h returns the scan code in the high byte of AX and the character in the low
        // byte: 14h << 8 | 54h = 1454h for 'T'. The dereference requires that a key exists for
        // every character of the text.
        pc::KeyPress key = *KeyForCharacter(c);
        expected.push_back(static_cast<uint16_t>(key.scan << 8 | key.character));
    }
    // These are esc, f1, enter, kp8 and f11 in script order. The keypad 8 is expected as the
    // digit, 38h, not as cursor up. F11 is reported by the enhanced functions 10h and 11h but not
    // by the older 00h and 01h.
    expected.insert(expected.end(), {0x011B, 0x3B00, 0x1C0D, 0x4838, 0x8500});
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read[0], 0x1454);  // 'T'
    EXPECT_EQ(read[3], 0x3920);  // space
}

// A program that keeps busy until just after retrace 10, then polls the keyboard the way an idle
// main loop does. A poll that finds a key waiting does not count as idle.
TEST(HeadlessRun, WaitIdleEndsOneFrameAfterTheProgramPolledWithNothingPending) {
    struct Case {
        const char* script;
        bool polls_while_busy;
        uint64_t end_retrace;
    };
    // In the first case the poll falls in frame 10, is noticed at retrace 11, and the wait ends
    // one frame later at 12. The third case adds its final wait 1 to that and ends at 13; its
    // opening wait 2 changes nothing, as the program is busy far longer.
    const Case cases[] = {
        {"wait idle\nquit\n", false, 12},        // first idle poll after retrace 10, seen at 11
        {"key a\nwait idle\nquit\n", true, 12},  // idle only once the key is taken, after 10
        {"wait 2\nwait idle\nwait 1\n", false, 13},
        {"wait idle\nquit\n", true, 2},  // polled at once: seen at retrace 1
    };
    for (const Case& c : cases) {
        pc::Pc pc;
        RunResult run = RunScript(pc, c.script, [&](pc::Pc& m) {
            // The extra 100 ticks put the first poll inside frame 10 and not on its boundary,
            // where it could count for either frame.
            while (m.now() < pc::retrace_start(10) + 100) {
                if (c.polls_while_busy) KeyWaiting(m);
                m.cpu().in(0x3DA);
            }
            // Function 10h blocks on an empty buffer, so the key is taken only after a poll has
            // found one.
            if (KeyWaiting(m)) Call(m, 0x16, WithAx(0x1000));
            for (;;) {
                KeyWaiting(m);
                // The pause of a thousand reads is short against a frame of about 17,000 ticks, so
                // every later frame still contains idle polls.
                for (int i = 0; i < 1000; ++i)
                    m.cpu().in(0x3DA);
            }
        });
        EXPECT_EQ(run.status, 0) << c.script;
        // The flag is printed as well because two of the cases share the same script text.
        EXPECT_EQ(pc.retraces(), c.end_retrace) << c.script << c.polls_while_busy;
    }
}

TEST(HeadlessRun, WaitIdleGivesUpAfterTenMinutesOfVirtualTime) {
    testing::ScratchFolder folder;
    pc::Pc pc;
    RunResult run =
        RunScript(pc, "wait 1\nwait idle\nshot " + folder.file("never.png") + "\n", [](pc::Pc& m) {
            for (;;)
                m.advance(10000);  // never asks for a key
        });
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
    EXPECT_GE(pc.now(), pc::retrace_start(1) + kIdleWaitLimitTicks);
    // The program advances 10000 ticks at a time, so the stop may come somewhat after the limit;
    // two steps are allowed for that.
    EXPECT_LT(pc.now(), pc::retrace_start(1) + kIdleWaitLimitTicks + 20000);
    EXPECT_FALSE(testing::ReadFile(folder.file("never.png")).has_value());
}

// The parent folders do not exist, so the image file cannot be created. The clock staying at
// retrace 1 shows that the following wait 5 was not carried out.
TEST(HeadlessRun, AShotThatCannotBeWrittenEndsTheRunWithStatusTwo) {
    testing::ScratchFolder folder;
    pc::Pc pc;
    RunResult run =
        RunScript(pc, "wait 1\nshot " + folder.file("no/such/folder/a.png") + "\nwait 5\n", Spin);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
    EXPECT_EQ(pc.retraces(), 1u);
}

TEST(HeadlessRun, ExitStatusFollowsHowTheRunEnded) {
    struct Case {
        const char* name;
        const char* script;
        TestProgram program;
        int status;
        bool program_ran;
    };
    // The programs below capture this flag by reference, so it has to be declared before the table
    // and cleared before each case. It tells a run that ended with status 0 from one whose program
    // never started.
    bool ran = false;
    const Case cases[] = {
        {"program returns", "wait 5\n", [&](pc::Pc&) { ran = true; }, 0, true},
        {"DOS exit code", "wait 5\n",
         [&](pc::Pc& m) {
             ran = true;
             Call(m, 0x21, WithAx(0x4C07));
         },
         7, true},
        {"script ends", "wait 2\n",
         [&](pc::Pc& m) {
             ran = true;
             Spin(m);
         },
         0, true},
        {"quit at once", "quit\n", [&](pc::Pc&) { ran = true; }, 0, false},
        {"no wait at all", "key a\n", [&](pc::Pc&) { ran = true; }, 0, false},
    };
    for (const Case& c : cases) {
        pc::Pc pc;
        ran = false;
        EXPECT_EQ(RunScript(pc, c.script, c.program).status, c.status) << c.name;
        EXPECT_EQ(ran, c.program_ran) << c.name;
    }
}

// The same text goes out in two ways. Function 09h prints up to the '$', and its carriage return
// is not passed on to the host. Function 40h writes CX bytes to the handle in BX, so 6 bytes to
// handle 2 put just "Ready." on the error stream.
TEST(HeadlessRun, ProgramTextReachesTheHostStreams) {
    pc::Pc pc;
    RunResult run = RunScript(pc, "wait 1\n", [](pc::Pc& m) {
        const std::string text = "Ready.\r\n$";
        for (size_t i = 0; i < text.size(); ++i)
            m.memory().write8(0x2000, static_cast<uint16_t>(i), static_cast<uint8_t>(text[i]));
        pc::Registers r = WithAx(0x0900);
        r.ds = 0x2000;
        Call(m, 0x21, r);
        r = WithAx(0x4000);
        r.bx = 2, r.cx = 6, r.ds = 0x2000;
        Call(m, 0x21, r);
    });
    EXPECT_EQ(run.out, "Ready.\n");
    EXPECT_EQ(run.err, "Ready.");
}

// Port 388h selects the register and port 389h takes the value. The tick is noted between the two,
// since the clock may move on during the second OUT.
void WriteOpl(pc::Pc& pc, uint8_t reg, uint8_t value, std::vector<pc::Tick>& ticks) {
    pc.cpu().out(0x388, reg);
    ticks.push_back(pc.now());  // the chip sees the data at the tick of the OUT
    pc.cpu().out(0x389, value);
}

// A register select followed by its data makes a single log line: the tick in decimal, then
// register and value as two upper-case hexadecimal digits each. The end line carries the tick at
// which the script finished, here the start of retrace 3.
TEST(HeadlessRun, OplLogHasOneLinePerWriteAndAnEndLine) {
    testing::ScratchFolder folder;
    std::string error;
    HeadlessCaptures captures;
    captures.opl_log = OplLog::Create(folder.file("opl.log"), error);
    ASSERT_TRUE(captures.opl_log.has_value()) << error;
    std::vector<pc::Tick> ticks;
    pc::Pc pc;
    RunResult run = RunScript(
        pc, "wait 3\n",
        [&](pc::Pc& m) {
            WriteOpl(m, 0x20, 0x01, ticks);
            while (m.retraces() < 1)
                m.cpu().in(0x3DA);
            WriteOpl(m, 0xB0, 0x2A, ticks);
            WriteOpl(m, 0x0A, 0xFF, ticks);
            Spin(m);
        },
        std::move(captures));
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(ticks.size(), 3u);
    std::string expected = std::to_string(ticks[0]) + " 20 01\n" + std::to_string(ticks[1]) +
                           " B0 2A\n" + std::to_string(ticks[2]) + " 0A FF\n" +
                           std::to_string(pc::retrace_start(3)) + " end\n";
    // The file comes back as an optional, so a missing log fails this comparison without being
    // dereferenced.
    EXPECT_EQ(testing::ReadFile(folder.file("opl.log")), expected);
}

// PIT channel 2 in mode 3 with count 1193 (1000.15 Hz) switched through to the speaker.
void StartSpeakerTone(pc::Pc& pc) {
    // B6h selects channel 2, low byte then high byte, mode 3. The count 1193 is 04A9h, so A9h has
    // to go out before 04h.
    pc.cpu().out(0x43, 0xB6);
    pc.cpu().out(0x42, 1193 & 0xFF);
    pc.cpu().out(0x42, 1193 >> 8);
    // Bit 0 opens the timer gate and bit 1 lets its output through to the speaker. The port is
    // read first so that its other bits keep their values.
    pc.cpu().out(0x61, static_cast<uint8_t>(pc.cpu().in(0x61) | 3));
}

// At about 70 retraces per second the tone starts near sample 48,000 and the run ends near 96,000.
// The ranges checked below stay clear of the start, the switch-over and the end.
TEST(HeadlessRun, WavHoldsTheWholeRunAt48kHzMono16Bit) {
    testing::ScratchFolder folder;
    std::string error;
    HeadlessCaptures captures;
    captures.audio = AudioCapture::Create(folder.file("run.wav"), error);
    ASSERT_TRUE(captures.audio.has_value()) << error;
    pc::Pc pc;
    RunResult run = RunScript(
        pc, "wait 140\n",
        [](pc::Pc& m) {
            while (m.retraces() < 70)
                m.advance(100);  // a second of silence, then a tone
            StartSpeakerTone(m);
            for (;;)
                m.advance(100);
        },
        std::move(captures));
    ASSERT_EQ(run.status, 0);

    // libsndfile expects the format field to be zero when a file is opened for reading, hence the
    // empty braces.
    SF_INFO info{};
    SNDFILE* file = sf_open(folder.file("run.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    double expected_frames = static_cast<double>(pc::retrace_start(140)) * 48000 / pc::kPitInputHz;
    EXPECT_NEAR(static_cast<double>(info.frames), expected_frames, 2.0);

    std::vector<short> samples(static_cast<size_t>(info.frames));
    sf_read_short(file, samples.data(), info.frames);
    sf_close(file);
    // The first second is silent (whatever level the idle speaker rests at), the second carries
    // the 1 kHz tone.
    auto swing = [&](size_t from, size_t to) {
        auto [low, high] = std::minmax_element(samples.begin() + from, samples.begin() + to);
        return int{*high} - int{*low};
    };
    EXPECT_LT(swing(2000, 45000), 50);
    EXPECT_GT(swing(50000, 95000), 2000);
    // The tone need not be centred on zero, so crossings are counted against the mean of the
    // range. A square wave rises through it once per period: 1000.15 * 45000 / 48000 is about 938
    // crossings.
    double mean = 0;
    for (size_t i = 50000; i < 95000; ++i)
        mean += samples[i];
    mean /= 45000;
    int rising = 0;
    for (size_t i = 50001; i < 95000; ++i)
        rising += samples[i - 1] < mean && samples[i] >= mean;
    EXPECT_NEAR(rising, 1000.15 * 45000 / 48000, 5);
}

// The RIFF limit, lowered to one second of samples: the capture keeps that second with a true
// header, and the run stops there with status 2 and a message.
TEST(HeadlessRun, AWavCaptureStopsTheRunAtItsSizeLimit) {
    testing::ScratchFolder folder;
    std::string error;
    HeadlessCaptures captures;
    // The limit is given in bytes of sample data: 48000 samples of 2 bytes are 96000. The header
    // is not part of it, as the file size checked at the end shows.
    captures.audio = AudioCapture::Create(folder.file("run.wav"), error, 48000 * 2);
    ASSERT_TRUE(captures.audio.has_value()) << error;
    pc::Pc pc;
    RunResult run = RunScript(
        pc, "wait 140\n",
        [](pc::Pc& m) {
            StartSpeakerTone(m);
            Spin(m);
        },
        std::move(captures));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("WAV file is full"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("48000 samples"), std::string::npos) << run.err;
    // Soon after one second of sound (70.086 retraces), the resampler's held-back tail added.
    EXPECT_GE(pc.retraces(), 71u);
    EXPECT_LE(pc.retraces(), 73u);

    SF_INFO info{};
    SNDFILE* file = sf_open(folder.file("run.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.frames, 48000);
    sf_close(file);
    EXPECT_EQ(testing::ReadFile(folder.file("run.wav"))->size(), 44u + 2 * 48000);
}

// Draws into screen memory and changes the DAC as it goes; sounds the OPL2 and the speaker.
void BusyProgram(pc::Pc& m) {
    // The index is written once and then three components follow for colour 1. They are 6-bit
    // values, 0 to 63.
    m.cpu().out(0x3C8, 1);
    for (uint8_t v : {63, 32, 5})
        m.cpu().out(0x3C9, v);
    std::vector<pc::Tick> ticks;
    WriteOpl(m, 0x20, 0x01, ticks);
    WriteOpl(m, 0x40, 0x10, ticks);
    WriteOpl(m, 0x60, 0xF0, ticks);
    WriteOpl(m, 0x80, 0x77, ticks);
    WriteOpl(m, 0xA0, 0x98, ticks);
    WriteOpl(m, 0xB0, 0x31, ticks);
    StartSpeakerTone(m);
    // Row 0 is filled with the current frame number, while row 100 gains one dot per frame that is
    // never erased. A screenshot therefore shows which frame was drawn last. The port read moves
    // the clock on, so the number changes between passes.
    for (;;) {
        auto frame = static_cast<uint8_t>(m.retraces());
        for (uint32_t x = 0; x < 320; ++x)
            m.memory().write8(pc::Memory::kScreenBase + x, frame);
        m.memory().write8(pc::Memory::kScreenBase + 320 * 100 + frame, 1);
        m.cpu().in(0x3DA);
    }
}

TEST(HeadlessRun, TheSameScriptGivesTheSameFilesAndShotsShowThatInstant) {
    std::vector<std::string> first;
    // Each pass has its own folder and a new machine, so nothing carries over from the first run
    // but the bytes kept in first.
    for (int run_index = 0; run_index < 2; ++run_index) {
        testing::ScratchFolder folder;
        std::string error;
        HeadlessCaptures captures;
        captures.audio = AudioCapture::Create(folder.file("run.wav"), error);
        captures.opl_log = OplLog::Create(folder.file("run.log"), error);
        pc::Pc pc;
        RunResult run = RunScript(pc,
                                  "wait 3\nshot " + folder.file("a.png") + "\nwait 30\nshot " +
                                      folder.file("b.png") + "\nquit\n",
                                  BusyProgram, std::move(captures));
        ASSERT_EQ(run.status, 0) << run.err;
        auto a = testing::ReadPng(folder.file("a.png"));
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->pixels[0], 2);  // retrace 3 has just begun: the program drew frame 2 last
        EXPECT_EQ(a->pixels[320 * 100 + 2], 1);
        // Entries 3 to 5 are red, green and blue of colour 1, widened from 6 to 8 bits. The values
        // agree with v << 2 | v >> 4: 63 gives 255, 32 gives 128 + 2 = 130, and 5 gives 20.
        EXPECT_EQ(a->palette[3], 255);
        EXPECT_EQ(a->palette[4], 130);
        EXPECT_EQ(a->palette[5], 20);

        std::vector<std::string> files;
        for (const char* name : {"a.png", "b.png", "run.wav", "run.log"}) {
            auto bytes = testing::ReadFile(folder.file(name));
            ASSERT_TRUE(bytes.has_value()) << name;
            files.push_back(*bytes);
        }
        // The shots are 30 frames apart and must differ. Without this check, a picture that never
        // changed would still pass the comparison between the runs.
        EXPECT_NE(files[0], files[1]);
        if (run_index == 0) {
            first = files;
        } else {
            EXPECT_EQ(files, first);
        }
    }
}

}  // namespace
}  // namespace voxar::host

// The polling primitives of the CPU interface against the loops they stand for, one IN at a time:
// on two machines set up alike, the same reads, values, ticks, interrupts and retraces at the
// same ticks, the same timer and chip state afterwards and the same samples.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/literal_polls.h"
#include "pc/pc.h"

namespace voxar::pc {
namespace {

// One event of a run. The defaulted equality takes in all three fields, so two runs agree only if
// the same thing happened at the same tick with the chips rendered equally far. A fast path that
// gets the ticks right but renders at another moment still differs in samples.
struct Seen {
    std::string what;
    Tick tick;
    uint64_t samples;  // how far the chips had rendered by then
    bool operator==(const Seen&) const = default;
};

// The machine of one run: what its handlers and retraces saw, and which loops they use.
struct Rig : Frontend {
    // The machine keeps a pointer to this rig, so a rig must stay where it was built: copying or
    // moving it would leave pc calling the old one. The call sits in the body because pc and seen
    // are constructed by then.
    explicit Rig(bool use_literal) : literal(use_literal) { pc.set_frontend(this); }
    void on_retrace(uint64_t) override { note("retrace"); }
    void on_text(TextStream, std::string_view) override {}
    void note(const std::string& what) {
        // The tick and the sample count are both taken at the call, so an entry describes the
        // moment of the event and not the end of the run.
        seen.push_back({what, pc.now(), pc.sound().samples_rendered()});
    }

    // The one place where the two runs part for count polls: literal issues each IN itself, the
    // other asks the CPU interface for the whole wait.
    Cpu::CountPoll poll(uint16_t port, uint8_t from, uint8_t width) {
        return literal ? PollCountLiteral(pc.cpu(), port, from, width)
                       : pc.cpu().poll_count(port, from, width);
    }
    uint8_t repeat(uint16_t port, uint32_t count) {
        return literal ? InRepeatedLiteral(pc.cpu(), port, count)
                       : pc.cpu().in_repeated(port, count);
    }
    // The synthesizer's wait after a data write: a pair, then pairs until the high byte leaves
    // the first one seen and the next.
    Cpu::CountPoll data_wait(uint16_t port, uint8_t width) {
        // With two-byte access the first IN gives the low byte, which is dropped, and the second
        // gives the high byte that the wait then compares against.
        pc.cpu().in(port);
        const uint8_t first = pc.cpu().in(port);
        return poll(port, first, width);
    }

    bool literal;
    Pc pc;
    std::vector<Seen> seen;
};

// Loads a timer channel. The top two bits of the control word choose the port: B6h >> 6 is 2, so
// the count goes to 42h. The high byte is sent only when both access bits are set, so 34h takes
// two bytes and 14h one; a byte too many would start a new count.
void Program(Cpu& cpu, uint8_t control, uint32_t count) {
    cpu.out(0x43, control);
    cpu.out(static_cast<uint16_t>(0x40 + (control >> 6)), static_cast<uint8_t>(count));
    if ((control & 0x30) == 0x30)
        cpu.out(static_cast<uint16_t>(0x40 + (control >> 6)), static_cast<uint8_t>(count >> 8));
}

// The address port must be written first, since the data port stores into the register last
// selected there.
void OplWrite(Cpu& cpu, uint8_t reg, uint8_t value) {
    cpu.out(0x388, reg);
    cpu.out(0x389, value);
}

// An IRQ0 handler that notes its tick, does `work` and acknowledges the controller.
void Handler(Rig& run, std::function<void(Rig&)> work = {}) {
    // Interrupt 08h is where IRQ0 arrives. The routine keeps a reference to the rig but its own
    // copy of work, so a temporary lambda may be passed while the rig must outlive its machine's
    // last interrupt.
    run.pc.cpu().set_vector(0x08, run.pc.cpu().install_routine([&run, work](Registers&) {
        run.note("irq0");
        if (work) work(run);
        // The acknowledgement comes after the work, so no second IRQ0 can nest in it. Without it
        // the controller would hold back every later timer interrupt.
        run.pc.cpu().out(0x20, 0x20);
    }));
}

// Everything a program or the host could see afterwards.
struct Outcome {
    Cpu::CountPoll poll;
    uint8_t value = 0;
    Tick start = 0, end = 0;
    std::vector<uint8_t> probes;
    std::vector<Seen> seen;
    std::vector<int16_t> fm, speaker;
};

// Brings a run to a comparable end. The end tick is recorded before the probes, because their own
// port accesses move the clock.
Outcome Finish(Rig& run, Outcome out) {
    Cpu& cpu = run.pc.cpu();
    out.end = cpu.now();
    // Command 00h latches channel 0 and 80h channel 2, read back at 40h and 42h. Two reads apiece
    // also show whether the wait left the channel halfway through a pair, since the bytes would
    // then come in the other order.
    for (uint8_t latch : {0x00, 0x80}) {
        cpu.out(0x43, latch);
        out.probes.push_back(cpu.in(static_cast<uint16_t>(0x40 + (latch >> 6))));
        out.probes.push_back(cpu.in(static_cast<uint16_t>(0x40 + (latch >> 6))));
    }
    for (uint16_t port : {0x20, 0x21, 0x61, 0x388})
        out.probes.push_back(cpu.in(port));
    // 70,000 ticks is more than the 65,536 of a full count, so even the slowest timer setting
    // comes round once more.
    run.pc.run_until(cpu.now() + 70'000);  // the interrupts and retraces after the wait
    out.seen = run.seen;
    // Chips are rendered lazily, so they are brought up to the present before the samples are
    // taken; otherwise the tail of the run would be missing from the comparison.
    run.pc.sound().render_to(cpu.now());
    ChipSamples samples = run.pc.sound().take_samples();
    out.fm = std::move(samples.fm);
    out.speaker = std::move(samples.speaker);
    return out;
}

// Compares everything but the start tick. The sample vectors go through EXPECT_TRUE so that a
// mismatch does not print their whole contents.
void ExpectSame(const Outcome& literal, const Outcome& fast, const std::string& name) {
    EXPECT_EQ(fast.poll.reads, literal.poll.reads) << name;
    EXPECT_EQ(fast.poll.low, literal.poll.low) << name;
    EXPECT_EQ(fast.poll.high, literal.poll.high) << name;
    EXPECT_EQ(fast.value, literal.value) << name;
    EXPECT_EQ(fast.end, literal.end) << name;
    EXPECT_EQ(fast.probes, literal.probes) << name;
    EXPECT_EQ(fast.seen, literal.seen) << name;
    EXPECT_TRUE(fast.fm == literal.fm) << name;
    EXPECT_TRUE(fast.speaker == literal.speaker) << name;
}

// Counts events from the first read up to, but not including, the end tick, which leaves out those
// that Finish provokes by running on.
size_t SeenDuring(const Outcome& out, const std::string& what) {
    size_t n = 0;
    for (const Seen& s : out.seen)
        n += s.what == what && s.tick >= out.start && s.tick < out.end;
    return n;
}

struct PollCase {
    std::string name;
    std::function<void(Rig&)> setup;  // ends with the machine at the wait's first read
    uint16_t port = 0x40;
    uint8_t width = 2;
    size_t irqs_during = 0, retraces_during = 0;  // at least, so that each case shows its point
};

// Builds a fresh rig each time, so nothing carries over between cases or between the two runs of
// one case. The start is noted before data_wait, whose first two INs belong to the wait.
Outcome PollOnce(const PollCase& c, bool literal) {
    Rig run(literal);
    c.setup(run);
    Outcome out;
    out.start = run.pc.now();
    out.poll = run.data_wait(c.port, c.width);
    return Finish(run, out);
}

// The BIOS leaves channel 0 in mode 3 with the full count, loaded at tick 1.
void At(Rig& run, Tick tick) {
    run.pc.cpu().cli();
    run.pc.run_until(tick);
}

TEST(PortPolls, TheCountPollEqualsItsLoopReadForRead) {
    // Mode 3 counts down by two, so 65536 lasts 32768 ticks per half. 127 ticks after the load the
    // count is 65536 - 254 = FF02h, two steps before its high byte turns to FEh.
    const Tick half = 32768;  // the full count's half-cycle in mode 3
    const std::vector<PollCase> cases = {
        {"full count at its load (65536 reads as 0, then FFFEh)", [](Rig& r) { At(r, 1); }},
        {"full count one tick in", [](Rig& r) { At(r, 2); }},
        {"full count 3 ticks before the half-cycle's reload", [](Rig& r) { At(r, 1 + half - 3); }},
        {"full count across the rising edge", [](Rig& r) { At(r, 1 + 2 * half - 40); }},
        {"high byte about to drop", [](Rig& r) { At(r, 1 + 127); }},
        {"mode 2, 1000h, near the reload",
         [](Rig& r) {
             At(r, 0);
             Program(r.pc.cpu(), 0x34, 0x1000);
             r.pc.run_until(r.pc.now() + 0x1000 - 50);
         }},
        {"mode 3, odd count 1001h, near the reload",
         [](Rig& r) {
             At(r, 0);
             Program(r.pc.cpu(), 0x36, 0x1001);
             // An odd count has a longer first half of (1001h + 1) / 2 = 801h ticks, so this stops
             // shortly before that half ends.
             r.pc.run_until(r.pc.now() + 0x801 - 20);
         }},
        {"mode 3, a new count taking effect at the half-cycle",
         [](Rig& r) {
             At(r, 0);
             Program(r.pc.cpu(), 0x36, 0x2000);
             r.pc.run_until(r.pc.now() + 0x1000 - 30);
             // These are the low and high bytes of the count 1234h, not a control word. Without a
             // new control word the running half-cycle finishes on the old count first.
             r.pc.cpu().out(0x40, 0x34);
             r.pc.cpu().out(0x40, 0x12);
         }},
        {"a latched count read first",
         [](Rig& r) {
             At(r, 500);
             // The latch command freezes the count of channel 0 until it has been read, so the
             // first pair is old and the later ones are live.
             r.pc.cpu().out(0x43, 0x00);
         }},
        {"halfway through a pair",
         [](Rig& r) {
             At(r, 500);
             // One odd read leaves the channel at its high byte, so the wait takes high bytes for
             // low ones and the reverse.
             r.pc.cpu().in(0x40);
         }},
        {"low byte only access",
         [](Rig& r) {
             At(r, 0);
             Program(r.pc.cpu(), 0x14, 0xF0);
         }},
        {"width 0 ends after one pair", [](Rig& r) { At(r, 300); }, 0x40, 0},
        {"width 255 waits for the byte below", [](Rig& r) { At(r, 300); }, 0x40, 255},
        {"a retrace inside the wait", [](Rig& r) { At(r, retrace_start(1) - 30); }, 0x40, 2, 0, 1},
        {"the timer interrupt inside the wait",
         [](Rig& r) {
             Handler(r);
             At(r, 0);
             Program(r.pc.cpu(), 0x34, 0x1000);
             r.pc.run_until(r.pc.now() + 0x1000 - 40);
             // At switched interrupts off; they come on only here, about 40 ticks before the
             // reload, so that the timer interrupt falls inside the wait.
             r.pc.cpu().sti();
         },
         0x40, 2, 1},
        {"an interrupt whose handler waits on the count itself",
         [](Rig& r) {
             // The handler reads the same counter as the wait it interrupts, so both share the
             // channel's low/high order.
             Handler(r, [](Rig& h) { h.data_wait(0x40, 2); });
             At(r, 0);
             Program(r.pc.cpu(), 0x36, 0x1000);
             r.pc.run_until(r.pc.now() + 0x1000 - 60);
             r.pc.cpu().sti();
         },
         0x40, 2, 1},
        {"an interrupt whose handler switches the timer to mode 2",
         [](Rig& r) {
             // Mode and count both change under the wait, so anything worked out from the old
             // count no longer holds after the handler returns.
             Handler(r, [](Rig& h) { Program(h.pc.cpu(), 0x34, 0x1234); });
             At(r, 0);
             Program(r.pc.cpu(), 0x36, 0x1000);
             r.pc.run_until(r.pc.now() + 0x1000 - 20);
             r.pc.cpu().sti();
         },
         0x40, 2, 1},
        {"channel 2 sounding the speaker",
         [](Rig& r) {
             At(r, 0);
             Program(r.pc.cpu(), 0xB6, 0x1234);
             // Bit 0 opens the gate of channel 2 and bit 1 lets its output through to the speaker,
             // which gives the speaker samples something to compare.
             r.pc.cpu().out(0x61, 0x03);
             r.pc.run_until(r.pc.now() + 100);
         },
         0x42},
        {"channel 2 polled while the timer interrupt reprograms it",
         [](Rig& r) {
             Handler(r, [](Rig& h) { Program(h.pc.cpu(), 0xB6, 0x2345); });
             At(r, 0);
             Program(r.pc.cpu(), 0xB6, 0x1234);
             r.pc.cpu().out(0x61, 0x03);
             Program(r.pc.cpu(), 0x34, 0x1000);
             r.pc.run_until(r.pc.now() + 0x1000 - 40);
             r.pc.cpu().sti();
         },
         0x42, 2, 1},
        {"channel 2 gated off",
         [](Rig& r) {
             At(r, 0);
             Program(r.pc.cpu(), 0xB6, 0x1234);
         },
         0x42},
    };
    for (const PollCase& c : cases) {
        const Outcome literal = PollOnce(c, true);
        const Outcome fast = PollOnce(c, false);
        ExpectSame(literal, fast, c.name);
        // Checked on the literal run, which sets the standard. Without these lower bounds a case
        // whose interrupt or retrace missed the wait would still pass, having tested nothing
        // special.
        EXPECT_GE(SeenDuring(literal, "irq0"), c.irqs_during) << c.name;
        EXPECT_GE(SeenDuring(literal, "retrace"), c.retraces_during) << c.name;
    }
}

struct RepeatCase {
    std::string name;
    std::function<void(Rig&)> setup;
    uint32_t count = 6;
    size_t irqs_during = 0, retraces_during = 0;
};

TEST(PortPolls, RepeatedStatusReadsEqualTheirLoop) {
    const std::vector<RepeatCase> cases = {
        {"six reads, timers idle", [](Rig& r) { At(r, 1000); }},
        {"no reads", [](Rig& r) { At(r, 1000); }, 0},
        {"a retrace among the reads", [](Rig& r) { At(r, retrace_start(1) - 3); }, 6, 0, 1},
        {"timer 1 running: its flag comes up during the reads",
         [](Rig& r) {
             At(r, 0);
             // A preset of FFh leaves timer 1 one step from overflow. A step is 80 microseconds,
             // about 96 ticks, and 200 reads of at least a tick each run past a whole one.
             OplWrite(r.pc.cpu(), 0x02, 0xFF);
             OplWrite(r.pc.cpu(), 0x04, 0x01);
             r.pc.run_until(r.pc.now() + 60);
         },
         200},
        {"an interrupt that starts timer 1 during the reads",
         [](Rig& r) {
             // Timer 1 is idle when the reads begin and is started between two of them, so a
             // shortcut chosen for idle timers must not last beyond the interrupt.
             Handler(r, [](Rig& h) {
                 OplWrite(h.pc.cpu(), 0x02, 0xFF);
                 OplWrite(h.pc.cpu(), 0x04, 0x01);
             });
             At(r, 0);
             Program(r.pc.cpu(), 0x34, 0x1000);
             r.pc.run_until(r.pc.now() + 0x1000 - 10);
             r.pc.cpu().sti();
         },
         400, 1},
    };
    for (const RepeatCase& c : cases) {
        Outcome out[2];
        // Index 0 holds the fast run and index 1 the literal one, which is why ExpectSame gets
        // out[1] first.
        for (int literal = 0; literal < 2; ++literal) {
            Rig run(literal != 0);
            c.setup(run);
            Outcome o;
            o.start = run.pc.now();
            o.value = run.repeat(0x388, c.count);
            out[literal] = Finish(run, o);
        }
        ExpectSame(out[1], out[0], c.name);
        // Each read costs at least one tick; with no reads the bound is 0.
        EXPECT_GE(out[1].end - out[1].start, c.count) << c.name;
        EXPECT_GE(SeenDuring(out[1], "irq0"), c.irqs_during) << c.name;
        EXPECT_GE(SeenDuring(out[1], "retrace"), c.retraces_during) << c.name;
    }
}

// A handler someone else puts on a port sees every read, as with the loop.
TEST(PortPolls, AReplacedReaderSeesEveryRead) {
    Pc pc;
    uint64_t timer_reads = 0, status_reads = 0;
    // The replacement still answers with the real count, so that the high byte moves and the poll
    // can end.
    pc.ports().on_read(0x40, [&](Tick now) {
        ++timer_reads;
        return pc.pit().read_counter(now, 0);
    });
    pc.ports().on_read(0x388, [&](Tick) {
        ++status_reads;
        return uint8_t{0};
    });
    pc.cpu().cli();
    pc.run_until(10);
    pc.cpu().in(0x40);
    const uint8_t first = pc.cpu().in(0x40);
    const Cpu::CountPoll poll = pc.cpu().poll_count(0x40, first, 2);
    EXPECT_GT(poll.reads, 2u);
    // The field reads counts single INs, not pairs. The 2 are the reads made by hand above: a poll
    // of 4 reads must leave the counter at 6.
    EXPECT_EQ(timer_reads, poll.reads + 2);
    pc.cpu().in_repeated(0x388, 6);
    EXPECT_EQ(status_reads, 6u);
}

}  // namespace
}  // namespace voxar::pc

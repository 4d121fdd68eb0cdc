// The retrace wait skips the polls that cannot change anything; it must end at exactly the tick
// the literal polling loop would and run the same interrupts at the same ticks on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "machine/retrace.h"
#include "pc/bios_data_area.h"
#include "pc/pc.h"
#include "pc/vga.h"

namespace voxar::machine {
namespace {

// The loop as the hardware sees it: one IN per iteration.
void LiteralWaitRetraceEnd(pc::Pc& pc) {
    const auto port = static_cast<uint16_t>(
        pc.memory().read16(pc::bda::kSegment, pc::bda::kCrtControllerPort) + 6);
    while ((pc.cpu().in(port)&0x08) == 0) {
    }
    while ((pc.cpu().in(port)&0x08) != 0) {
    }
}

struct Scenario {
    uint32_t divisor;  // PIT channel 0 count (65536 as 0)
    uint8_t mode;      // 2 or 3
    bool line_masked;
    bool interrupts_disabled;
    int handler_port_reads;  // time the IRQ0 handler spends beyond its EOI
};
// The handler takes 13 ticks plus its reads (EOI and entry/return); a shorter timer period
// would keep the machine in the handler for ever.

struct WaitRecord {
    std::vector<pc::Tick> wait_ends;
    std::vector<pc::Tick> handler_entries;
    uint64_t retraces = 0;
    uint64_t status_reads = 0;
};

constexpr int kFrames = 40;

template <typename Wait>
WaitRecord RunScenario(const Scenario& s, Wait wait) {
    pc::Pc pc;
    WaitRecord run;
    pc::Cpu& cpu = pc.cpu();
    pc.ports().on_read(0x3DA, [&run](pc::Tick now) {
        ++run.status_reads;
        return pc::Vga::read_input_status(now);
    });
    cpu.set_vector(0x08, cpu.install_routine([&](pc::Registers&) {
        run.handler_entries.push_back(cpu.now());
        for (int i = 0; i < s.handler_port_reads; ++i)
            cpu.in(0x61);
        cpu.out(0x20, 0x20);
    }));
    cpu.out(0x43, static_cast<uint8_t>(0x30 | s.mode << 1));
    cpu.out(0x40, static_cast<uint8_t>(s.divisor));
    cpu.out(0x40, static_cast<uint8_t>(s.divisor >> 8));
    if (s.line_masked) cpu.out(0x21, static_cast<uint8_t>(cpu.in(0x21) | 1));
    if (s.interrupts_disabled) cpu.cli();
    for (int frame = 0; frame < kFrames; ++frame) {
        // Start each wait at a different place in the frame, inside retraces too.
        pc.advance(static_cast<pc::Tick>(frame) * 7919 % 20011);
        wait(pc);
        run.wait_ends.push_back(pc.now());
    }
    run.retraces = pc.retraces();
    return run;
}

TEST(WaitRetraceEnd, MatchesTheLiteralPollingLoop) {
    const Scenario scenarios[] = {
        {65536, 3, false, false, 0}, {0x428F, 3, false, false, 0}, {0x428F, 2, false, false, 3},
        {17025, 2, false, false, 0}, {17024, 3, false, false, 90},  // handler longer than a retrace
        {16949, 2, false, false, 0}, {1000, 3, false, false, 5},   {77, 2, false, false, 0},
        {76, 3, false, false, 0},    {17, 2, false, false, 0},     {14, 3, false, false, 0},
        {15, 2, false, false, 1},    {20, 3, false, false, 0},     {1000, 3, true, false, 0},
        {5, 3, false, true, 0},      {0x428F, 2, true, true, 0},
    };
    uint64_t entries_in_retrace = 0, entries_at_start = 0, entries_at_end = 0;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(::testing::Message()
                     << "divisor " << s.divisor << " mode " << int{s.mode} << " masked "
                     << s.line_masked << " cli " << s.interrupts_disabled);
        const WaitRecord literal = RunScenario(s, LiteralWaitRetraceEnd);
        const WaitRecord shortcut = RunScenario(s, WaitRetraceEnd);
        EXPECT_EQ(shortcut.wait_ends, literal.wait_ends);
        EXPECT_EQ(shortcut.handler_entries, literal.handler_entries);
        EXPECT_EQ(shortcut.retraces, literal.retraces);
        // The shortcut reads the port about once per phase, plus once per interrupt that ran in
        // a retrace (where it looks again), not once per tick.
        EXPECT_LE(shortcut.status_reads, 4u * kFrames + literal.handler_entries.size());
        EXPECT_GE(shortcut.status_reads, 2u * kFrames);  // the real reads at the changes
        EXPECT_GT(literal.status_reads, 100u * kFrames);

        const bool delivered = !s.line_masked && !s.interrupts_disabled;
        EXPECT_EQ(literal.handler_entries.empty(), !delivered);
        for (pc::Tick t : literal.handler_entries) {
            const uint64_t k = pc::retraces_started_by(t);
            entries_in_retrace += pc::in_vertical_retrace(t);
            entries_at_start += k > 0 && t == pc::retrace_start(k);
            entries_at_end += k > 0 && t == pc::retrace_start(k) + pc::kRetraceTicks;
        }
    }
    // The table reaches the cases that matter: interrupts inside retraces and right at both of
    // their edges.
    EXPECT_GT(entries_in_retrace, 0u);
    EXPECT_GT(entries_at_start, 0u);
    EXPECT_GT(entries_at_end, 0u);
}

TEST(WaitRetraceEnd, EndsRightAfterTheRetraceEnds) {
    pc::Pc pc;
    pc.cpu().out(0x21, 0xFF);  // no interrupts: the exact ticks
    const pc::Tick start = pc.now();
    WaitRetraceEnd(pc);
    // The first read outside the retrace happens at its end tick and costs one tick.
    EXPECT_EQ(pc.now(), pc::retrace_start(1) + pc::kRetraceTicks + 1);
    EXPECT_GT(pc.now(), start);
    EXPECT_EQ(pc.retraces(), 1u);
    // Called inside a retrace, it ends with that retrace.
    pc.run_until(pc::retrace_start(2) + 10);
    WaitRetraceEnd(pc);
    EXPECT_EQ(pc.now(), pc::retrace_start(2) + pc::kRetraceTicks + 1);
}

TEST(WaitRetraceEnd, PollsThePortTheBiosDataAreaNames) {
    pc::Pc pc;
    pc.cpu().out(0x21, 0xFF);
    // A monochrome base (3B4h): the status is read at 3BAh; here it shows retraces 100 ticks late.
    pc.memory().write16(pc::bda::kSegment, pc::bda::kCrtControllerPort, 0x03B4);
    uint64_t reads = 0;
    pc.ports().on_read(0x3BA, [&reads](pc::Tick now) {
        ++reads;
        return now < 100 ? uint8_t{0} : pc::Vga::read_input_status(now - 100);
    });
    WaitRetraceEnd(pc);
    EXPECT_EQ(pc.now(), pc::retrace_start(1) + 100 + pc::kRetraceTicks + 1);
    EXPECT_EQ(reads, pc.now() - 1);  // one read per tick from the OUT at tick 0 on
}

// ---- WaitRetraceStarts: two starts of a retrace, watching what the timer handler moves --------
// The loop as the hardware sees it: the stop test before every IN.
bool LiteralWaitRetraceStarts(pc::Pc& pc, int starts, const std::function<bool()>& stop) {
    for (int i = 0; i < starts; ++i)
        for (bool want : {false, true})
            for (;;) {
                if (stop()) return false;
                if (((pc.cpu().in(0x3DA) & 0x08) != 0) == want) break;
            }
    return true;
}

struct WatchRecord {
    std::vector<pc::Tick> wait_ends;
    std::vector<bool> completed;
    std::vector<pc::Tick> handler_entries;
};

// The handler counts its runs in a memory byte, as a player moves its position; each wait stops
// once the count has moved `moves` times since the wait began.
template <typename Wait>
WatchRecord RunWatched(uint16_t divisor, int handler_port_reads, int moves, Wait wait) {
    pc::Pc pc;
    WatchRecord run;
    constexpr uint32_t kCounter = 0x500;
    pc::Cpu& cpu = pc.cpu();
    cpu.set_vector(0x08, cpu.install_routine([&](pc::Registers&) {
        run.handler_entries.push_back(cpu.now());
        pc.memory().write8(kCounter, static_cast<uint8_t>(pc.memory().read8(kCounter) + 1));
        for (int i = 0; i < handler_port_reads; ++i)
            cpu.in(0x61);
        cpu.out(0x20, 0x20);
    }));
    cpu.out(0x43, 0x36);
    cpu.out(0x40, static_cast<uint8_t>(divisor));
    cpu.out(0x40, static_cast<uint8_t>(divisor >> 8));
    for (int frame = 0; frame < kFrames; ++frame) {
        pc.advance(static_cast<pc::Tick>(frame) * 7919 % 20011);
        const uint8_t at_start = pc.memory().read8(kCounter);
        const auto stop = [&] {
            return static_cast<uint8_t>(pc.memory().read8(kCounter) - at_start) >= moves;
        };
        run.completed.push_back(wait(pc, 2, stop));
        run.wait_ends.push_back(pc.now());
    }
    return run;
}

TEST(WaitRetraceStarts, MatchesTheLiteralPollingLoopAndStopsWhereItWould) {
    struct Case {
        uint16_t divisor;
        int handler_port_reads, moves;
    };
    const Case cases[] = {{0x428F, 0, 1}, {0x428F, 40, 1}, {0x428F, 0, 2},  {17025, 3, 1},
                          {8000, 0, 3},   {1000, 5, 30},   {0x4000, 90, 1}, {0, 0, 1}};
    size_t stopped = 0, completed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "divisor " << c.divisor << " moves " << c.moves);
        const WatchRecord literal =
            RunWatched(c.divisor, c.handler_port_reads, c.moves, LiteralWaitRetraceStarts);
        const WatchRecord shortcut =
            RunWatched(c.divisor, c.handler_port_reads, c.moves,
                       [](pc::Pc& pc, int starts, const std::function<bool()>& stop) {
                           return WaitRetraceStarts(pc, starts, stop);
                       });
        EXPECT_EQ(shortcut.wait_ends, literal.wait_ends);
        EXPECT_EQ(shortcut.completed, literal.completed);
        EXPECT_EQ(shortcut.handler_entries, literal.handler_entries);
        stopped += std::count(literal.completed.begin(), literal.completed.end(), false);
        completed += std::count(literal.completed.begin(), literal.completed.end(), true);
    }
    // Both outcomes occur in the table.
    EXPECT_GT(stopped, 0u);
    EXPECT_GT(completed, 0u);
}

TEST(WaitRetraceStarts, WithoutAStopEndsAtTheSecondRetraceStart) {
    pc::Pc pc;
    pc.cpu().out(0x21, 0xFF);
    pc.run_until(pc::retrace_start(1) + 10);  // inside a retrace: first its end, then two starts
    EXPECT_TRUE(WaitRetraceStarts(pc, 2, [] { return false; }));
    EXPECT_EQ(pc.now(), pc::retrace_start(3) + 1);
}

}  // namespace
}  // namespace voxar::machine

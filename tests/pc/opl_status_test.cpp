// The OPL2's status byte at 388h as a program polls it: the timers' flags at the tick the chip
// sets them, reads with both timers idle that leave the synthesis in one piece, and the same
// flags at the same ticks from a recording sink that synthesizes nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "chips/opl2.h"
#include "pc/pc.h"

namespace voxar::pc {
namespace {

void Write(Pc& pc, uint8_t reg, uint8_t value) {
    pc.cpu().out(0x388, reg);
    pc.cpu().out(0x389, value);
}

// The first sample after which a lone chip, given the same writes before sample `start`, shows
// `flag` in its status.
uint64_t FirstSampleShowing(uint64_t start, uint8_t preset_reg, uint8_t preset, uint8_t control,
                            uint8_t flag) {
    chips::Opl2 chip;
    std::array<int16_t, 1> one{};
    for (uint64_t s = 0; s < start; ++s)
        chip.generate(one);
    chip.write(preset_reg, preset);
    chip.write(0x04, control);
    for (uint64_t s = start;; ++s) {
        if (chip.read_status() & flag) return s;
        chip.generate(one);
    }
}

TEST(OplStatus, ATimersFlagShowsAtTheTickTheChipSetsIt) {
    struct Case {
        const char* what;
        uint8_t preset_reg, preset, control, flag;
    };
    const Case cases[] = {
        {"timer 1, one step", 0x02, 0xFF, 0x01, 0x40},
        {"timer 1, 40 steps", 0x02, 0xD8, 0x01, 0x40},
        {"timer 2, three steps", 0x03, 0xFD, 0x02, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pc pc;
        pc.cpu().out(0x21, 0xFF);  // no interrupts: the clock moves only with the reads
        pc.advance(1000);
        // Both writes reach the chip before the same sample, as in the lone chip.
        const uint64_t start = (pc.now() + 4) / 24 + 1;
        pc.advance(start * 24 - pc.now() - 2);
        pc.cpu().out(0x388, c.preset_reg);
        pc.cpu().out(0x389, c.preset);
        pc.cpu().out(0x388, 0x04);
        pc.cpu().out(0x389, c.control);
        ASSERT_EQ((pc.now() - 1) / 24, start);
        for (int reads = 0; (pc.cpu().in(0x388) & c.flag) == 0; ++reads)
            ASSERT_LT(reads, 100000) << "the flag never showed";
        const Tick read_at = pc.now() - 1;  // the read that first showed it
        EXPECT_EQ(read_at / 24,
                  FirstSampleShowing(start, c.preset_reg, c.preset, c.control, c.flag));
        EXPECT_EQ(pc.cpu().in(0x388) & 0x80, 0x80);  // IRQ with either flag
    }
}

TEST(OplStatus, ReadsWithBothTimersIdleGenerateNothing) {
    Pc pc;
    pc.cpu().out(0x21, 0xFF);
    Write(pc, 0x20, 0x01);
    const uint64_t rendered = pc.sound().samples_rendered();
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(pc.cpu().in(0x388), 0x06);
    EXPECT_EQ(pc.sound().samples_rendered(), rendered);
    // A write renders everything up to its tick, as always.
    Write(pc, 0x20, 0x02);
    EXPECT_EQ(pc.sound().samples_rendered(), (pc.now() - 1) / 24);
}

// A program timing itself by the OPL2's timers: both started, polled until a flag shows, the
// flags reset, a timer stopped and the other restarted with a new preset. Each change of the
// status byte with the tick of the read that saw it.
struct StatusChange {
    Tick tick;
    uint8_t status;
    friend bool operator==(const StatusChange&, const StatusChange&) = default;
};

std::vector<StatusChange> PollTheTimers(Pc& pc) {
    pc.cpu().out(0x21, 0xFF);
    std::vector<StatusChange> changes;
    uint8_t last = 0;
    const auto poll = [&](int reads) {
        for (int i = 0; i < reads; ++i) {
            const uint8_t status = pc.cpu().in(0x388);
            if (status != last) changes.push_back({pc.now(), status});
            last = status;
        }
    };
    Write(pc, 0x02, 0xF0);
    Write(pc, 0x03, 0xFE);
    Write(pc, 0x04, 0x03);
    poll(3000);
    Write(pc, 0x04, 0x80);
    Write(pc, 0x04, 0x41);  // timer 1 alone, masked: no flag may show
    poll(2000);
    Write(pc, 0x04, 0x00);
    pc.advance(5000);       // stopped: time passes without reads
    Write(pc, 0x01, 0x02);  // the test bit that steps both timers every slot cycle
    Write(pc, 0x02, 0x80);
    Write(pc, 0x04, 0x02);
    poll(500);
    Write(pc, 0x01, 0x00);
    Write(pc, 0x04, 0x80);
    poll(10);
    return changes;
}

TEST(OplStatus, ARecordingSinkShowsTheSameFlagsAtTheSameTicks) {
    Pc synthesizing;
    const std::vector<StatusChange> want = PollTheTimers(synthesizing);
    Pc sink;
    sink.sound().set_recording_sink(true);
    EXPECT_EQ(PollTheTimers(sink), want);
    // 06h, timer 2's flag, both, 06h after the reset; timer 2's again in test mode, 06h.
    EXPECT_EQ(want.size(), 6u) << "the timers did not set their flags";
    EXPECT_EQ(sink.now(), synthesizing.now());
    EXPECT_EQ(sink.sound().samples_rendered(), synthesizing.sound().samples_rendered());
    EXPECT_EQ(sink.sound().opl_writes(), 11u);
    EXPECT_FALSE(synthesizing.sound().take_samples().empty());
    EXPECT_TRUE(sink.sound().take_samples().empty());
}

}  // namespace
}  // namespace voxar::pc

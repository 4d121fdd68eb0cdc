// A chip whose sound nobody takes runs only its timers (run_timers_only). The status byte and
// every timer latch must follow the synthesizing chip's exactly, sample for sample: presets,
// starts, stops, masks, flag resets, test bit 1 (every cycle a step) and bit 7 (the sample
// counter held at 0), CSM, and key-ons beside them, in calls of any length.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "chips/opl2.h"

namespace voxar::chips {
namespace {

struct TimerView {
    uint8_t status, t1_count, t2_count, t1_start_hist, t2_start_hist;
    bool t1_overflow, t2_overflow, t1_start, t1_load, t1_flag, t2_flag;
    uint16_t lfo;
    friend bool operator==(const TimerView&, const TimerView&) = default;
};

TimerView View(const Opl2& chip) {
    const Opl2State& s = chip.state();
    return {chip.read_status(), s.t1_count,    s.t2_count,    s.t1_start_hist,
            s.t2_start_hist,    s.t1_overflow, s.t2_overflow, s.t1_start,
            s.t1_load,          s.t1_flag,     s.t2_flag,     s.lfo};
}

// A write that touches the timers most of the time, a key-on or an instrument otherwise.
void WriteRandom(std::mt19937& rng, Opl2& a, Opl2& b) {
    auto both = [&](uint8_t reg, uint8_t value) {
        a.write(reg, value);
        b.write(reg, value);
    };
    const auto byte = static_cast<uint8_t>(rng());
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
            return both(0x02, byte);
        case 1:
            return both(0x03, byte);
        case 2:
        case 3:  // masks and starts
            return both(0x04, byte & 0x63);
        case 4:  // the flags reset
            return both(0x04, 0x80);
        case 5:  // test bits 7 and 1, waveform select
            return both(0x01, byte & 0xa2);
        case 6:  // CSM, note select
            return both(0x08, byte & 0xc0);
        case 7:  // a key-on or off
            both(0x60, 0xf4);
            return both(0xb0, byte & 0x3f);
        default:  // time alone
            return;
    }
}

TEST(Opl2TimersOnly, StatusAndTimersFollowTheSynthesizingChip) {
    struct Program {
        const char* what;
        uint32_t seed;
        uint32_t longest_call;  // samples per call: 1 to this
    };
    const Program programs[] = {
        {"single samples", 1, 1},
        {"short calls, as the PC's status reads make them", 2, 40},
        {"long calls, as a frame's render makes them", 3, 2000},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.what);
        std::mt19937 rng(p.seed);
        Opl2 synthesizing, timers_only;
        std::vector<int16_t> out;
        uint64_t flags_seen = 0;
        for (int step = 0; step < 4000; ++step) {
            WriteRandom(rng, synthesizing, timers_only);
            const auto n = std::uniform_int_distribution<uint32_t>(1, p.longest_call)(rng);
            out.resize(n);
            synthesizing.generate(out);
            timers_only.run_timers_only(n);
            const TimerView want = View(synthesizing);
            ASSERT_EQ(View(timers_only), want) << "step " << step;
            if (want.status & 0x80) ++flags_seen;
        }
        // The programs must have set flags, or they prove nothing about the timers.
        EXPECT_GT(flags_seen, 100u);
    }
}

}  // namespace
}  // namespace voxar::chips

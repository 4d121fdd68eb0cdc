// The OPL2 model takes a fast path for whole samples in which nothing but the slots themselves
// can change, and runs slot cycle by slot cycle otherwise. Both must give the same chip: a chip
// kept off the fast path (by 01h bit 6, a test bit with no function in the model) is fed the
// same register program and must match sample for sample and in every slot's envelope and phase.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "chips/opl2.h"

namespace voxar::chips {
namespace {

constexpr uint8_t kNoFastPath = 0x40;

struct Program {
    const char* name;
    bool rhythm;
    uint8_t test;                // 01h for both chips (bit 5: waveform select)
    uint32_t longest_call = 64;  // samples per generate call: 1 to this
    int blocks = 3000;
};

// A pseudo-random but musical workload: instruments with every waveform, feedback, AM and VIB,
// notes keyed on and off across all channels, F-number slides and BDh changes.
void write_random(std::mt19937& rng, Opl2& a, Opl2& b, bool rhythm) {
    static constexpr int kOffsets[18] = {0,  1,  2,  3,  4,  5,  8,  9,  10,
                                         11, 12, 13, 16, 17, 18, 19, 20, 21};
    auto both = [&](uint8_t reg, uint8_t value) {
        a.write(reg, value);
        b.write(reg, value);
    };
    const auto pick = std::uniform_int_distribution<int>(0, 9)(rng);
    const auto byte = static_cast<uint8_t>(rng());
    const auto slot = kOffsets[rng() % 18];
    const auto ch = static_cast<uint8_t>(rng() % 9);
    switch (pick) {
        case 0:
            both(static_cast<uint8_t>(0x20 + slot), byte);
            break;
        case 1:
            both(static_cast<uint8_t>(0x40 + slot), byte & 0xbf);
            break;
        case 2:
            both(static_cast<uint8_t>(0x60 + slot), byte | 0x11);
            break;
        case 3:
            both(static_cast<uint8_t>(0x80 + slot), byte);
            break;
        case 4:
            both(static_cast<uint8_t>(0xe0 + slot), byte & 3);
            break;
        case 5:
            both(static_cast<uint8_t>(0xc0 + ch), byte & 0x0f);
            break;
        case 6:
            both(static_cast<uint8_t>(0xa0 + ch), byte);
            break;
        case 7:
            both(static_cast<uint8_t>(0xb0 + ch), byte & 0x3f);
            break;
        case 8:
            both(0xbd, static_cast<uint8_t>((byte & 0xdf) | (rhythm ? 0x20 : 0)));
            break;
        default:
            both(0x08, byte & 0x40);
            break;
    }
}

// Long calls keep one plan of the fast path over hundreds of samples, across envelope stages,
// vibrato positions and tremolo steps.
TEST(Opl2Paths, FastPathMatchesSlotCycles) {
    for (const Program p :
         {Program{"melodic", false, 0x20}, Program{"rhythm", true, 0x20},
          Program{"no waveform select", false, 0x00}, Program{"long calls", false, 0x20, 2048, 150},
          Program{"long calls, rhythm", true, 0x20, 2048, 150}}) {
        Opl2 a, b;
        a.write(0x01, p.test);
        b.write(0x01, p.test | kNoFastPath);
        std::mt19937 rng(3812);
        std::vector<int16_t> out_a(p.longest_call), out_b(p.longest_call);
        for (int block = 0; block < p.blocks; ++block) {
            for (int w = static_cast<int>(rng() % 4); w > 0; --w)
                write_random(rng, a, b, p.rhythm);
            const auto n = 1 + rng() % p.longest_call;  // gaps long enough for the fast path
            a.generate(std::span(out_a).first(n));
            b.generate(std::span(out_b).first(n));
            ASSERT_EQ(out_a, out_b) << p.name << ", block " << block;
            ASSERT_EQ(a.state().eg_level, b.state().eg_level) << p.name << ", block " << block;
            ASSERT_EQ(a.state().eg_state, b.state().eg_state) << p.name << ", block " << block;
            ASSERT_EQ(a.state().phase, b.state().phase) << p.name << ", block " << block;
            ASSERT_EQ(a.state().noise, b.state().noise) << p.name << ", block " << block;
        }
    }
}

// The whole chip apart from 01h, which tells the two chips apart.
Opl2State without_test(Opl2State s) {
    s.test = 0;
    return s;
}

// Idle stretches: a random program played, every key let go with fast releases so each slot
// falls to the bottom, the chip left silent for a while (the idle samples, in which only the
// counters, phases and feedback history move), then keyed on again. Some rounds leave a slot in
// a silent attack (AR 0), which must not count as idle. Samples and the whole state must match.
TEST(Opl2Paths, IdleStretchesMatchSlotCycles) {
    static constexpr int kOffsets[18] = {0,  1,  2,  3,  4,  5,  8,  9,  10,
                                         11, 12, 13, 16, 17, 18, 19, 20, 21};
    for (const Program p : {Program{"melodic", false, 0x20}, Program{"rhythm", true, 0x20}}) {
        Opl2 a, b;
        a.write(0x01, p.test);
        b.write(0x01, p.test | kNoFastPath);
        auto both = [&](uint8_t reg, uint8_t value) {
            a.write(reg, value);
            b.write(reg, value);
        };
        std::mt19937 rng(49716);
        std::vector<int16_t> out_a(64), out_b(64);
        auto run_and_compare = [&](const char* phase, int round) {
            const auto n = 1 + rng() % 64;
            a.generate(std::span(out_a).first(n));
            b.generate(std::span(out_b).first(n));
            ASSERT_EQ(out_a, out_b) << p.name << ", " << phase << ", round " << round;
            ASSERT_EQ(without_test(a.state()), without_test(b.state()))
                << p.name << ", " << phase << ", round " << round;
        };
        int silent_rounds = 0;
        for (int round = 0; round < 40; ++round) {
            // Play (and key on again after the previous silence).
            for (int block = 0; block < 30; ++block) {
                for (int w = static_cast<int>(rng() % 4); w > 0; --w)
                    write_random(rng, a, b, p.rhythm);
                ASSERT_NO_FATAL_FAILURE(run_and_compare("playing", round));
            }
            // Let go: fastest release on every slot, keys and drums off; the F-numbers, feedback
            // and waveforms stay, so the phases and feedback history keep moving.
            for (const int off : kOffsets)
                both(static_cast<uint8_t>(0x80 + off), static_cast<uint8_t>(rng() & 0xf0) | 0x0f);
            for (uint8_t ch = 0; ch < 9; ++ch)
                both(static_cast<uint8_t>(0xb0 + ch), static_cast<uint8_t>(rng() & 0x1f));
            both(0xbd, static_cast<uint8_t>((rng() & 0xc0) | (p.rhythm ? 0x20 : 0)));
            bool silent = false;
            for (int block = 0; block < 60; ++block) {
                ASSERT_NO_FATAL_FAILURE(run_and_compare("released", round));
                const Opl2State& s = a.state();
                bool all_down = true;
                for (int slot = 0; slot < Opl2State::kSlots; ++slot)
                    all_down &= s.eg_state[slot] == 3 && s.eg_level[slot] == 0x1ff;
                silent |= all_down;
            }
            if (silent) ++silent_rounds;
        }
        // The releases must actually have reached the idle state for the test to mean anything.
        EXPECT_GE(silent_rounds, 30) << p.name;
    }
}

}  // namespace
}  // namespace voxar::chips

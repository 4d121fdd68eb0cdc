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
    uint8_t test;  // 01h for both chips (bit 5: waveform select)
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

TEST(Opl2Paths, FastPathMatchesSlotCycles) {
    for (const Program p : {Program{"melodic", false, 0x20}, Program{"rhythm", true, 0x20},
                            Program{"no waveform select", false, 0x00}}) {
        Opl2 a, b;
        a.write(0x01, p.test);
        b.write(0x01, p.test | kNoFastPath);
        std::mt19937 rng(3812);
        std::vector<int16_t> out_a(64), out_b(64);
        for (int block = 0; block < 3000; ++block) {
            for (int w = static_cast<int>(rng() % 4); w > 0; --w)
                write_random(rng, a, b, p.rhythm);
            const auto n = 1 + rng() % 64;  // gaps long enough for the fast path to engage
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

}  // namespace
}  // namespace voxar::chips

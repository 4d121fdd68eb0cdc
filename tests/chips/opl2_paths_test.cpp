// The OPL2 model takes a fast path for whole samples in which nothing but the slots themselves
// can change, and runs slot cycle by slot cycle otherwise. Both must give the same chip: a chip
// kept off the fast path (by 01h bit 6, a test bit with no function in the model) is fed the
// same register program and must match sample for sample and in every slot's envelope and phase.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "chips/opl2.h"
#include "chips/opl2_block.h"
#include "chips/opl2_dac.h"
#include "chips/opl2_steady.h"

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

// The whole chip apart from 01h, which tells the two chips apart.
Opl2State without_test(Opl2State s) {
    s.test = 0;
    return s;
}

// Operator register offsets of the 18 slots, and of each channel's modulator and carrier.
constexpr uint8_t kSlotOffsets[18] = {0,  1,  2,  3,  4,  5,  8,  9,  10,
                                      11, 12, 13, 16, 17, 18, 19, 20, 21};
constexpr uint8_t kChannelOffsets[9][2] = {{0, 3},   {1, 4},   {2, 5},   {8, 11}, {9, 12},
                                           {10, 13}, {16, 19}, {17, 20}, {18, 21}};

// A chip on the fast paths beside one kept on the slot cycles, fed the same writes; `compare`
// runs both for a call of n samples and holds them to the same samples and whole state.
struct TwoChips {
    Opl2 a, b;
    std::vector<int16_t> out_a, out_b;
    explicit TwoChips(uint8_t test = 0x20) {
        a.write(0x01, test);
        b.write(0x01, test | kNoFastPath);
    }
    void both(uint8_t reg, uint8_t value) {
        a.write(reg, value);
        b.write(reg, value);
    }
    void compare(uint32_t n, const std::string& where) {
        out_a.resize(n);
        out_b.resize(n);
        a.generate(out_a);
        b.generate(out_b);
        ASSERT_EQ(out_a, out_b) << where << ", call of " << n;
        ASSERT_EQ(without_test(a.state()), without_test(b.state())) << where << ", call of " << n;
    }
    // A bit per channel whose two slots are released to the bottom.
    uint32_t idle_channels() const {
        const Opl2State& s = a.state();
        uint32_t idle = 0;
        for (int ch = 0; ch < 9; ++ch) {
            bool down = true;
            for (const uint8_t off : kChannelOffsets[ch]) {
                const int slot = off % 8 + 6 * (off / 8);
                down &= s.eg_state[slot] == 3 && s.eg_level[slot] == 0x1ff;
            }
            idle |= (down ? 1u : 0u) << ch;
        }
        return idle;
    }
};

// A stretch of n steady samples at once from `from` against as many single steady samples: the
// same sums and the same whole state. Counts in `ran` where it ran (`from` steady, blocks
// available).
void stretch_matches_samples(const Opl2State& from, size_t n, const std::string& where, int& ran) {
    if (!opl2::steady_blocks_available() || !opl2::steady(from)) return;
    const opl2::Tables& tab = opl2::tables();
    opl2::SteadyPlan plan_block = opl2::make_steady_plan(from, tab);
    opl2::SteadyPlan plan_samples = plan_block;
    Opl2State block = from, samples = from;
    std::array<int32_t, opl2::kLongestBlock> latched{};
    opl2::run_steady_block(block, plan_block, tab, latched.data(), n);
    for (size_t k = 0; k < n; ++k)
        ASSERT_EQ(latched[k], opl2::run_steady_sample(samples, plan_samples, tab))
            << where << ", sample " << k << " of " << n;
    ASSERT_EQ(block, samples) << where << ", " << n << " samples";
    ++ran;
}

// Long calls keep one plan of the fast path over hundreds of samples, across envelope stages,
// vibrato positions and tremolo steps, and run them in blocks; short ones a sample at a time.
// Bursts of writes a sample or two apart, as a player writes them, run most samples as the
// hand-over of a write (a steady sample between the registers' hand-overs where their timing
// allows), with now and then a BDh or 08h write right after slot 4 took its registers. Samples
// and the whole state must match after every call.
TEST(Opl2Paths, FastPathMatchesSlotCycles) {
    for (const Program p :
         {Program{"melodic", false, 0x20}, Program{"rhythm", true, 0x20},
          Program{"no waveform select", false, 0x00}, Program{"long calls", false, 0x20, 2048, 150},
          Program{"long calls, rhythm", true, 0x20, 2048, 150},
          Program{"bursts", false, 0x20, 2, 20000},
          Program{"bursts, rhythm", true, 0x20, 2, 20000}}) {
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
            ASSERT_EQ(without_test(a.state()), without_test(b.state()))
                << p.name << ", block " << block;
        }
    }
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

// A silent chip runs the samples of a call, all but the last two, at once: phases stepped by
// the vibrato position of each stretch of 1024 samples, the counters, the noise and the
// modulators' feedback history in closed form. Silent stretches of every length that matters,
// with vibrato on some slots, both depths, rhythm mode with no drum key, and F-numbers that keep
// a phase where the feedback history feeds on itself; then keyed on again. Samples and the
// whole state must match the slot cycles after every call.
struct SilentCase {
    const char* name;
    bool rhythm;
    uint8_t depths;  // BDh bits 7 (tremolo) and 6 (vibrato)
};

// Silent calls: one to three samples (one at a time), a few (the shortest runs at once), a
// 70 Hz frame, around the vibrato step every 1024 samples, and thousands (tremolo turning points,
// several vibrato positions).
constexpr uint32_t kSilentCalls[] = {1,   2,    3,    5,    6,    7,    709,  710,
                                     711, 1023, 1024, 1025, 1026, 2050, 5000, 14000};

// F-number, block and MULT of channels whose phase stands or creeps: F-number 0 stands at 0 from
// the key-on, where the history alone sets the modulator's sign; 2 in block 0 at MULT 1 steps
// once a sample (512 samples with phase bits 17..9 clear after the key-on); 512 in block 7 at
// MULT 8 steps by 2^18, so only bit 18 (the sign) flips.
struct Pitch {
    uint32_t fnum, block, mult;
};
constexpr Pitch kStillPitches[] = {{0, 0, 1}, {2, 0, 1}, {512, 7, 8}};

// The run at once on its own, from a state between calls, against as many single steady
// samples: the same state, including what the last sample latches (the generate call's last two
// samples would otherwise overwrite it), and 0 at the DAC throughout. From the first silent
// samples, where the sum or the feedback history may still hold sound, it must not start.
void expect_idle_run_as_samples(const Opl2State& from, uint32_t n, int& compared) {
    if (!opl2::steady(from)) return;
    const opl2::Tables& tab = opl2::tables();
    opl2::SteadyPlan plan_run = opl2::make_steady_plan(from, tab);
    opl2::SteadyPlan plan_samples = plan_run;
    if (!opl2::can_run_idle(from, plan_run)) return;  // still settling: nothing to compare
    ++compared;
    Opl2State run = from, samples = from;
    opl2::run_idle_samples(run, plan_run, tab, n);
    for (uint32_t k = 0; k < n; ++k)
        ASSERT_EQ(opl2::run_steady_sample(samples, plan_samples, tab), 0) << "sample " << k;
    ASSERT_EQ(run, samples) << n << " samples at once";
}

TEST(Opl2Paths, SilentStretchesMatchSlotCycles) {
    for (const SilentCase c :
         {SilentCase{"melodic, shallow", false, 0x00}, SilentCase{"melodic, deep", false, 0xc0},
          SilentCase{"rhythm, no drum key, deep vibrato", true, 0x40},
          SilentCase{"rhythm, no drum key, deep tremolo", true, 0x80}}) {
        TwoChips chips;
        Opl2& a = chips.a;
        auto both = [&](uint8_t reg, uint8_t value) { chips.both(reg, value); };
        std::mt19937 rng(3014);
        auto run_and_compare = [&](uint32_t n, const char* phase, int round) {
            chips.compare(n,
                          std::string(c.name) + ", " + phase + ", round " + std::to_string(round));
        };
        auto silent = [&] { return chips.idle_channels() == 0x1ff; };
        const auto bd = static_cast<uint8_t>(c.depths | (c.rhythm ? 0x20 : 0));
        int silent_calls = 0, runs = 0;
        for (int round = 0; round < 14; ++round) {
            // Instruments: any waveform, feedback and connection, AM and VIB at random; a fast
            // attack so that they sound and the fastest release so that they fall silent soon.
            for (const uint8_t off : kSlotOffsets) {
                both(static_cast<uint8_t>(0x20 + off), static_cast<uint8_t>(rng()));
                both(static_cast<uint8_t>(0x40 + off), static_cast<uint8_t>(rng() & 0x9f));
                both(static_cast<uint8_t>(0x60 + off), static_cast<uint8_t>(rng() | 0xc0));
                both(static_cast<uint8_t>(0x80 + off), static_cast<uint8_t>(rng() | 0x0f));
                both(static_cast<uint8_t>(0xe0 + off), static_cast<uint8_t>(rng() & 3));
            }
            std::array<uint8_t, 9> b0{};
            for (uint8_t ch = 0; ch < 9; ++ch) {
                both(static_cast<uint8_t>(0xc0 + ch), static_cast<uint8_t>(rng() & 0x0f));
                Pitch pitch{static_cast<uint32_t>(rng() & 1023), static_cast<uint32_t>(rng() & 7),
                            0};
                if (rng() % 4 != 0) {
                    pitch = kStillPitches[rng() % 3];
                    for (const uint8_t off : kChannelOffsets[ch])  // MULT of both slots
                        both(static_cast<uint8_t>(0x20 + off),
                             static_cast<uint8_t>((rng() & 0xf0) | pitch.mult));
                }
                both(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(pitch.fnum & 0xff));
                b0[ch] = static_cast<uint8_t>((pitch.block << 2) | (pitch.fnum >> 8));
                both(static_cast<uint8_t>(0xb0 + ch), static_cast<uint8_t>(b0[ch] | 0x20));
            }
            both(0xbd, bd);
            ASSERT_NO_FATAL_FAILURE(run_and_compare(1 + rng() % 64, "playing", round));
            for (uint8_t ch = 0; ch < 9; ++ch)
                both(static_cast<uint8_t>(0xb0 + ch), b0[ch]);
            // Every other round one long call from the key-off: the chip turns silent inside it.
            if (round % 2) {
                ASSERT_NO_FATAL_FAILURE(run_and_compare(700 + rng() % 100, "released", round));
            }
            // Some rounds one sample a call: every state on the way into silence is tried.
            const uint32_t longest = round % 3 ? 32 : 1;
            for (int k = 0; k < 300 && !silent(); ++k) {
                ASSERT_NO_FATAL_FAILURE(run_and_compare(1 + rng() % longest, "releasing", round));
                ASSERT_NO_FATAL_FAILURE(expect_idle_run_as_samples(a.state(), 7, runs));
            }
            for (int k = 0; k < 4; ++k) {
                silent_calls += silent() ? 1 : 0;
                if (rng() % 2) {
                    // New feedback and connection: the feedback levels of channels 3 and 4 are
                    // read ahead of the register hand-over, so the first sample still has the old.
                    both(static_cast<uint8_t>(0xc0 + 3 + rng() % 2),
                         static_cast<uint8_t>(rng() & 0x0f));
                    ASSERT_NO_FATAL_FAILURE(run_and_compare(1, "feedback written", round));
                    ASSERT_NO_FATAL_FAILURE(expect_idle_run_as_samples(a.state(), 709, runs));
                }
                const uint32_t n = kSilentCalls[rng() % std::size(kSilentCalls)];
                ASSERT_NO_FATAL_FAILURE(run_and_compare(n, "silent", round));
                ASSERT_NO_FATAL_FAILURE(expect_idle_run_as_samples(
                    a.state(), kSilentCalls[rng() % std::size(kSilentCalls)], runs));
            }
        }
        // Past 2^19 samples in one call: the 18-bit envelope counter wraps inside it.
        ASSERT_NO_FATAL_FAILURE(expect_idle_run_as_samples(a.state(), (1u << 19) + 1500, runs));
        ASSERT_NO_FATAL_FAILURE(run_and_compare((1u << 19) + 1500, "silent", -1));
        both(0xb4, 0x31);
        ASSERT_NO_FATAL_FAILURE(run_and_compare(300, "playing", -1));
        // The releases must have reached silence for the stretches to mean anything.
        EXPECT_GE(silent_calls, 40) << c.name;
        EXPECT_GE(runs, 40) << c.name;
    }
}

// Steady samples many at once with the channels side by side in lanes, against as many single
// steady samples from the same state: the same sums and the same whole state, for stretches of
// every length up to the longest block. The states come from random programs (a key-on just
// handed over starts a block with an attack from release; rhythm mode; both depths) and some are
// moved to where a counter turns inside the stretch: the envelope counter's wrap, the vibrato
// position's step, the tremolo's step.
TEST(Opl2Paths, BlocksMatchSingleSteadySamples) {
    if (!opl2::steady_blocks_available()) GTEST_SKIP() << "no lane path on this CPU";
    // Up to the lanes' longest stretch and past it (a block of two stretches), a 70 Hz tick
    // and the longest block.
    constexpr size_t kLengths[] = {1,   2,   3,   5,   17,  63,  64,  65,
                                   127, 128, 255, 256, 257, 511, 706, opl2::kLongestBlock};
    for (const bool rhythm : {false, true}) {
        Opl2 chip;
        chip.write(0x01, 0x20);
        std::mt19937 rng(rhythm ? 1994 : 3812);
        Opl2 sink;  // write_random feeds two chips
        std::vector<int16_t> out(64);
        int compared = 0;
        for (int round = 0; round < 1500; ++round) {
            for (int w = static_cast<int>(rng() % 4); w > 0; --w)
                write_random(rng, chip, sink, rhythm);
            chip.generate(std::span(out).first(1 + rng() % 3));  // the hand-over
            Opl2State from = chip.state();
            if (!opl2::steady(from)) continue;
            switch (round % 4) {  // a counter turning inside the stretch
                case 1:
                    from.eg_timer = 0x3ffff - static_cast<uint32_t>(rng() % 40);
                    break;
                case 2:
                    from.lfo = static_cast<uint16_t>(1023 - rng() % 100);
                    break;
                case 3:
                    from.lfo = static_cast<uint16_t>((from.lfo | 63) - rng() % 8);
                    break;
                default:
                    break;
            }
            const size_t n = kLengths[rng() % std::size(kLengths)];
            const int before = compared;
            ASSERT_NO_FATAL_FAILURE(stretch_matches_samples(
                from, n,
                std::string(rhythm ? "rhythm" : "melodic") + ", round " + std::to_string(round),
                compared));
            ASSERT_EQ(compared, before + 1);
        }
        EXPECT_GE(compared, 500) << (rhythm ? "rhythm" : "melodic");
    }
}

// Some channels play while the others are released to the bottom with their key off. The
// lanes work an idle channel's modulator out after the frames, from its phase inputs alone, and
// run only the tremolo for a side whose envelopes cannot move in a stretch. The played channels
// have slow envelopes (decay rates 1-4, EGT on most slots, sustain level 0 on some, AM at
// random), so that whole stretches pass without an envelope step; the idle ones the standing or
// creeping phases of kStillPitches with feedback, where their history feeds on itself. Between
// calls an idle channel is keyed on again and off, or its feedback rewritten; in rhythm mode
// some drums are keyed. Against the slot cycles (samples and whole state after every call), and
// from each state a stretch against as many single steady samples.
TEST(Opl2Paths, PartlyIdleChannelsMatchSlotCycles) {
    constexpr uint32_t kCalls[] = {1, 2, 5, 64, 127, 128, 129, 700, 1025, 3000};
    constexpr size_t kLengths[] = {1, 2, 3, 17, 64, 127, 128};
    for (const SilentCase c :
         {SilentCase{"melodic, shallow", false, 0x00}, SilentCase{"melodic, deep", false, 0xc0},
          SilentCase{"rhythm, deep vibrato", true, 0x40},
          SilentCase{"rhythm, deep tremolo", true, 0x80}}) {
        TwoChips chips;
        auto both = [&](uint8_t reg, uint8_t value) { chips.both(reg, value); };
        std::mt19937 rng(1316);
        auto run_and_compare = [&](uint32_t n, const char* phase, int round) {
            chips.compare(n,
                          std::string(c.name) + ", " + phase + ", round " + std::to_string(round));
        };
        auto idle_channels = [&] { return chips.idle_channels(); };
        int partly = 0, stretches = 0;
        auto stretch_as_samples = [&](int round) {
            const size_t n = kLengths[rng() % std::size(kLengths)];
            ASSERT_NO_FATAL_FAILURE(stretch_matches_samples(
                chips.a.state(), n, std::string(c.name) + ", round " + std::to_string(round),
                stretches));
        };
        for (int round = 0; round < 16; ++round) {
            // Which channels fall idle: some, never all nor none.
            const uint32_t to_idle = 1 + rng() % 510;
            std::array<uint8_t, 9> b0{};
            for (uint8_t ch = 0; ch < 9; ++ch) {
                const bool idle = (to_idle >> ch) & 1;
                Pitch pitch{static_cast<uint32_t>(rng() & 1023),
                            1 + static_cast<uint32_t>(rng() % 7),
                            static_cast<uint32_t>(rng() & 15)};
                if (idle && rng() % 3 != 0) pitch = kStillPitches[rng() % 3];
                for (const uint8_t off : kChannelOffsets[ch]) {
                    const auto flags =
                        static_cast<uint8_t>((rng() & 0xc0) | (rng() % 4 ? 0x20 : 0));
                    both(static_cast<uint8_t>(0x20 + off),
                         static_cast<uint8_t>(flags | pitch.mult));
                    both(static_cast<uint8_t>(0x40 + off), static_cast<uint8_t>(rng() & 0x9f));
                    both(static_cast<uint8_t>(0x60 + off),
                         static_cast<uint8_t>(0xf0 | (idle ? rng() & 15 : 1 + rng() % 4)));
                    const auto sustain = static_cast<uint8_t>(rng() % 2 ? 0 : rng() & 0xf0);
                    both(static_cast<uint8_t>(0x80 + off),
                         static_cast<uint8_t>(sustain | (idle ? 0x0f : 1 + rng() % 3)));
                    both(static_cast<uint8_t>(0xe0 + off),
                         static_cast<uint8_t>(idle && rng() % 2 ? 0 : rng() & 3));
                }
                both(static_cast<uint8_t>(0xc0 + ch), static_cast<uint8_t>(rng() & 0x0f));
                both(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(pitch.fnum & 0xff));
                b0[ch] = static_cast<uint8_t>((pitch.block << 2) | (pitch.fnum >> 8));
                both(static_cast<uint8_t>(0xb0 + ch), static_cast<uint8_t>(b0[ch] | 0x20));
            }
            const auto drums = static_cast<uint8_t>(c.rhythm ? 0x20 | (rng() & 0x1f) : 0);
            both(0xbd, static_cast<uint8_t>(c.depths | drums));
            ASSERT_NO_FATAL_FAILURE(run_and_compare(1 + rng() % 64, "keyed on", round));
            for (uint8_t ch = 0; ch < 9; ++ch)
                if ((to_idle >> ch) & 1) {
                    both(static_cast<uint8_t>(0xb0 + ch), b0[ch]);
                }
            for (int k = 0; k < 300 && (idle_channels() & to_idle) != to_idle; ++k)
                ASSERT_NO_FATAL_FAILURE(run_and_compare(1 + rng() % 64, "releasing", round));
            for (int k = 0; k < 12; ++k) {
                const uint32_t idle = idle_channels();
                partly += (idle != 0 && idle != 0x1ff) ? 1 : 0;
                ASSERT_NO_FATAL_FAILURE(stretch_as_samples(round));
                const auto ch = static_cast<uint8_t>(rng() % 9);
                switch (rng() % 6) {
                    case 0:  // a silent channel keyed on again, for a call
                        both(static_cast<uint8_t>(0xb0 + ch), static_cast<uint8_t>(b0[ch] | 0x20));
                        ASSERT_NO_FATAL_FAILURE(run_and_compare(1 + rng() % 200, "key-on", round));
                        both(static_cast<uint8_t>(0xb0 + ch), b0[ch]);
                        break;
                    case 1:  // new feedback and connection
                        both(static_cast<uint8_t>(0xc0 + ch), static_cast<uint8_t>(rng() & 0x0f));
                        break;
                    default:
                        break;
                }
                const uint32_t n = kCalls[rng() % std::size(kCalls)];
                ASSERT_NO_FATAL_FAILURE(run_and_compare(n, "partly idle", round));
            }
        }
        // The idle channels must have been there beside playing ones for the test to mean
        // anything.
        EXPECT_GE(partly, 100) << c.name;
        if (opl2::steady_blocks_available()) {
            EXPECT_GE(stretches, 100) << c.name;
        }
    }
}

// A few channels play while the others stay released to the bottom: the narrow path runs only
// the playing ones, frame by frame, and carries the idle ones over each stretch in closed form.
// Between calls, what it can get wrong: a silent channel keyed on (for a short call, or just
// before a long one), a silent channel's feedback, waveform or F-number rewritten while it stays
// silent, a playing channel let go with a fast release so that it reaches the bottom inside a
// stretch, rhythm mode switched on and off, a CSM key from timer 1, the depths. Calls of every
// length to past the longest block, against the slot cycles after every call; and from each
// state a stretch of 1 to kLongestBlock samples (some with the vibrato step or the envelope
// counter's wrap inside) against as many single steady samples.
TEST(Opl2Paths, FewPlayingChannelsMatchSlotCycles) {
    constexpr uint32_t kCalls[] = {1, 2, 3, 4, 5, 63, 64, 65, 127, 128, 129, 300, 710, 1024, 2100};
    for (const uint8_t depths : {uint8_t{0x00}, uint8_t{0xc0}}) {
        TwoChips chips;
        std::mt19937 rng(depths ? 2612 : 1912);
        std::array<uint8_t, 9> b0{};
        int narrow = 0, stretches = 0, fell_silent = 0;
        const auto random_channel = [&](uint32_t among) {
            for (;;) {
                const auto ch = static_cast<uint8_t>(rng() % 9);
                if ((among >> ch) & 1) return ch;
            }
        };
        for (int round = 0; round < 24; ++round) {
            const std::string where =
                std::string(depths ? "deep" : "shallow") + ", round " + std::to_string(round);
            // One to six channels play (slow and fast envelopes, any waveform and feedback);
            // the others are keyed on for a moment and let go with the fastest release.
            uint32_t playing = 0;
            for (int count = 1 + static_cast<int>(rng() % 6); std::popcount(playing) < count;)
                playing |= 1u << (rng() % 9);
            for (uint8_t ch = 0; ch < 9; ++ch) {
                const bool plays = (playing >> ch) & 1;
                for (const uint8_t off : kChannelOffsets[ch]) {
                    chips.both(static_cast<uint8_t>(0x20 + off), static_cast<uint8_t>(rng()));
                    chips.both(static_cast<uint8_t>(0x40 + off),
                               static_cast<uint8_t>(rng() & 0xbf));
                    chips.both(static_cast<uint8_t>(0x60 + off),
                               static_cast<uint8_t>(plays ? rng() | 0x40 : 0xf0 | (rng() & 15)));
                    chips.both(static_cast<uint8_t>(0x80 + off),
                               static_cast<uint8_t>(plays ? rng() : (rng() & 0xf0) | 0x0f));
                    chips.both(static_cast<uint8_t>(0xe0 + off), static_cast<uint8_t>(rng() & 3));
                }
                chips.both(static_cast<uint8_t>(0xc0 + ch), static_cast<uint8_t>(rng() & 0x0f));
                chips.both(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(rng()));
                b0[ch] = static_cast<uint8_t>(rng() & 0x1f);
                chips.both(static_cast<uint8_t>(0xb0 + ch), static_cast<uint8_t>(b0[ch] | 0x20));
            }
            chips.both(0xbd, depths);
            ASSERT_NO_FATAL_FAILURE(chips.compare(1 + rng() % 64, where + ", keyed on"));
            for (uint8_t ch = 0; ch < 9; ++ch)
                if (!((playing >> ch) & 1)) chips.both(static_cast<uint8_t>(0xb0 + ch), b0[ch]);
            for (int k = 0; k < 300 && (chips.idle_channels() | playing) != 0x1ff; ++k)
                ASSERT_NO_FATAL_FAILURE(chips.compare(1 + rng() % 128, where + ", releasing"));

            for (int event = 0; event < 40; ++event) {
                const uint32_t idle = chips.idle_channels();
                Opl2State from = chips.a.state();
                switch (rng() % 4) {  // a counter turning inside the stretch
                    case 1:
                        from.eg_timer = 0x3ffff - static_cast<uint32_t>(rng() % 40);
                        break;
                    case 2:
                        from.lfo = static_cast<uint16_t>(1023 - rng() % 128);
                        break;
                    default:
                        break;
                }
                const int before = stretches;
                ASSERT_NO_FATAL_FAILURE(
                    stretch_matches_samples(from, 1 + rng() % opl2::kLongestBlock,
                                            where + ", event " + std::to_string(event), stretches));
                const bool few = !(from.regBD & 0x20) && std::popcount(~idle & 0x1ffu) <= 6;
                narrow += stretches > before && few && idle != 0 ? 1 : 0;
                const uint8_t silent = random_channel(idle | (idle == 0 ? 1u : 0u));
                const uint8_t off = kChannelOffsets[silent][rng() % 2];
                const auto byte = static_cast<uint8_t>(rng());
                switch (rng() % 10) {
                    case 0:  // a silent channel keyed on, for a call of any length, and let go
                        chips.both(static_cast<uint8_t>(0xb0 + silent),
                                   static_cast<uint8_t>(b0[silent] | 0x20));
                        ASSERT_NO_FATAL_FAILURE(chips.compare(kCalls[rng() % std::size(kCalls)],
                                                              where + ", silent keyed on"));
                        chips.both(static_cast<uint8_t>(0xb0 + silent), b0[silent]);
                        break;
                    case 1:  // feedback and connection of a silent channel
                        chips.both(static_cast<uint8_t>(0xc0 + silent), byte & 0x0f);
                        break;
                    case 2:  // a silent slot's waveform
                        chips.both(static_cast<uint8_t>(0xe0 + off), byte & 3);
                        break;
                    case 3:  // a silent channel's F-number and block, key off
                        chips.both(static_cast<uint8_t>(0xa0 + silent), byte);
                        b0[silent] = static_cast<uint8_t>(rng() & 0x1f);
                        chips.both(static_cast<uint8_t>(0xb0 + silent), b0[silent]);
                        break;
                    case 4: {  // a playing channel let go with a fast release
                        const uint8_t ch = random_channel(playing);
                        for (const uint8_t o : kChannelOffsets[ch])
                            chips.both(static_cast<uint8_t>(0x80 + o),
                                       static_cast<uint8_t>((rng() & 0xf0) | (10 + rng() % 6)));
                        chips.both(static_cast<uint8_t>(0xb0 + ch), b0[ch]);
                        ++fell_silent;
                        break;
                    }
                    case 5: {  // a playing channel keyed on again
                        const uint8_t ch = random_channel(playing);
                        chips.both(static_cast<uint8_t>(0xb0 + ch),
                                   static_cast<uint8_t>(b0[ch] | 0x20));
                        break;
                    }
                    case 6:  // rhythm mode on for a call, some drums keyed, then off
                        chips.both(0xbd, static_cast<uint8_t>(depths | 0x20 | (byte & 0x1f)));
                        ASSERT_NO_FATAL_FAILURE(chips.compare(1 + rng() % 300, where + ", rhythm"));
                        chips.both(0xbd, depths);
                        break;
                    case 7:  // CSM: timer 1 overflows and keys every channel on
                        chips.both(0x08, 0x80);
                        chips.both(0x02, static_cast<uint8_t>(0xff - rng() % 4));
                        chips.both(0x04, 0x01);
                        ASSERT_NO_FATAL_FAILURE(chips.compare(40 + rng() % 100, where + ", CSM"));
                        chips.both(0x04, 0x00);  // stopped, then the flags reset
                        chips.both(0x04, 0x80);
                        chips.both(0x08, 0x00);
                        break;
                    case 8:  // the depths of tremolo and vibrato
                        chips.both(0xbd, static_cast<uint8_t>(byte & 0xc0));
                        break;
                    default:
                        break;
                }
                ASSERT_NO_FATAL_FAILURE(
                    chips.compare(kCalls[rng() % std::size(kCalls)], where + ", few playing"));
            }
        }
        // The stretches must have taken the narrow path, beside idle channels, to mean anything.
        if (opl2::steady_blocks_available()) {
            EXPECT_GE(narrow, 300) << depths;
            EXPECT_GE(stretches, 400) << depths;
        }
        EXPECT_GE(fell_silent, 50) << depths;
    }
}

// Channels 0 and 1 take their registers between their modulator's cycle and their carrier's:
// the sample that hands such a write over runs as a steady sample with the registers they had,
// and then their carriers again with the new ones. What that can get wrong, each written in
// bursts a sample or two apart (with the channel's own slot registers at times, and a BDh write
// with it or a sample after at times): a key-on from release (the carrier's phase restarts in
// that sample, its modulator's not), a key-off, an F-number and block (the key scaling of level
// and rate, the vibrato of the carrier), the connection (the modulator's output still takes the
// old path) and the feedback level; on a chip still playing and on one released to the bottom,
// where the sample runs as an idle one. Channel 5 takes its registers before its slots run but
// after cycle 5 read its feedback level for slot 8: a new level there too. Against the slot
// cycles after every call.
TEST(Opl2Paths, HandOversInsideTheSampleMatchSlotCycles) {
    enum class Write { KeyOn, KeyOff, Pitch, ConnectionAndFeedback, ChannelFiveFeedback };
    constexpr Write kWrites[] = {Write::KeyOn, Write::KeyOff, Write::Pitch,
                                 Write::ConnectionAndFeedback, Write::ChannelFiveFeedback};
    for (const bool from_silence : {false, true}) {
        TwoChips chips;
        std::mt19937 rng(from_silence ? 3579 : 545);
        std::array<uint8_t, 9> b0{};
        const auto instrument = [&](uint8_t ch, bool fast_release) {
            for (const uint8_t off : kChannelOffsets[ch]) {
                chips.both(static_cast<uint8_t>(0x20 + off), static_cast<uint8_t>(rng()));
                chips.both(static_cast<uint8_t>(0x40 + off), static_cast<uint8_t>(rng() & 0xdf));
                chips.both(static_cast<uint8_t>(0x60 + off), static_cast<uint8_t>(rng() | 0x80));
                chips.both(static_cast<uint8_t>(0x80 + off),
                           static_cast<uint8_t>(fast_release ? rng() | 0x0f : rng()));
                chips.both(static_cast<uint8_t>(0xe0 + off), static_cast<uint8_t>(rng() & 3));
            }
            chips.both(static_cast<uint8_t>(0xc0 + ch), static_cast<uint8_t>(rng() & 0x0f));
            chips.both(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(rng()));
            b0[ch] = static_cast<uint8_t>(rng() & 0x1f);
            chips.both(static_cast<uint8_t>(0xb0 + ch), static_cast<uint8_t>(b0[ch] | 0x20));
        };
        for (int round = 0; round < 150; ++round) {
            const std::string where = std::string(from_silence ? "from silence" : "playing") +
                                      ", round " + std::to_string(round);
            if (round % 10 == 0) {
                for (uint8_t ch = 0; ch < 9; ++ch)
                    instrument(ch, from_silence);
                // Channel 5's modulator loud and held, so that its feedback level shows.
                const uint8_t mod5 = kChannelOffsets[5][0];
                chips.both(static_cast<uint8_t>(0x20 + mod5), static_cast<uint8_t>(rng() | 0x20));
                chips.both(static_cast<uint8_t>(0x40 + mod5), 0);
                chips.both(static_cast<uint8_t>(0x80 + mod5),
                           static_cast<uint8_t>(from_silence ? 0x0f : rng() & 0x0f));
                chips.both(0xbd, static_cast<uint8_t>(rng() & 0xc0));
                ASSERT_NO_FATAL_FAILURE(chips.compare(1 + rng() % 700, where + ", set up"));
            }
            if (from_silence) {
                // Every key off, every slot down to the bottom before the writes.
                for (uint8_t ch = 0; ch < 9; ++ch)
                    chips.both(static_cast<uint8_t>(0xb0 + ch), b0[ch]);
                for (int k = 0; k < 100 && chips.idle_channels() != 0x1ff; ++k)
                    ASSERT_NO_FATAL_FAILURE(chips.compare(64, where + ", releasing"));
                ASSERT_EQ(chips.idle_channels(), 0x1ffu) << where;
            }
            for (int w = 1 + static_cast<int>(rng() % 4); w > 0; --w) {
                const auto ch = static_cast<uint8_t>(rng() % 2);
                if (rng() % 3 == 0)  // the channel's own slot registers in the same sample
                    chips.both(static_cast<uint8_t>(0x40 + kChannelOffsets[ch][rng() % 2]),
                               static_cast<uint8_t>(rng()));
                switch (kWrites[rng() % std::size(kWrites)]) {
                    case Write::KeyOn:
                        chips.both(static_cast<uint8_t>(0xb0 + ch),
                                   static_cast<uint8_t>(b0[ch] | 0x20));
                        break;
                    case Write::KeyOff:
                        chips.both(static_cast<uint8_t>(0xb0 + ch), b0[ch]);
                        break;
                    case Write::Pitch:
                        chips.both(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(rng()));
                        b0[ch] = static_cast<uint8_t>(rng() & 0x1f);
                        chips.both(static_cast<uint8_t>(0xb0 + ch),
                                   static_cast<uint8_t>(b0[ch] | (rng() & 0x20)));
                        break;
                    case Write::ConnectionAndFeedback:
                        chips.both(static_cast<uint8_t>(0xc0 + ch), static_cast<uint8_t>(rng()));
                        break;
                    case Write::ChannelFiveFeedback:
                        chips.both(0xc5, static_cast<uint8_t>(rng()));
                        break;
                }
                if (rng() % 8 == 0) chips.both(0xbd, static_cast<uint8_t>(rng() & 0xc0));
                // One sample, then at times new depths, which run slot 4's cycle of that
                // sample again with the registers channel 1 took in it.
                ASSERT_NO_FATAL_FAILURE(chips.compare(1, where));
                if (rng() % 4 == 0) chips.both(0xbd, static_cast<uint8_t>(rng() & 0xc0));
                ASSERT_NO_FATAL_FAILURE(chips.compare(1 + rng() % 2, where));
            }
            ASSERT_NO_FATAL_FAILURE(chips.compare(1 + rng() % 200, where + ", after"));
        }
    }
}

// A silent modulator's history holds -1 from a sine, and a write switches it to a waveform
// that gates quarters off: its outputs are 0 from then on, but the history's -1 still adds 1023
// to the phase input of the next two frames, which moves the gate where the phase stands at a
// gated quarter's edge. The table entry the pipe keeps for slots 0-2 must follow it: stretches
// of every short length from such a state, each channel in turn (in rhythm mode those whose
// modulator keeps a history), against single steady samples.
TEST(Opl2Paths, IdleHistoryMovesTheGateAtAQuartersEdge) {
    Opl2 chip;
    chip.write(0x01, 0x20);
    std::vector<int16_t> out(8);
    chip.generate(out);
    int ran = 0;
    for (const bool rhythm : {false, true})
        for (size_t ch = 0; ch < (rhythm ? 7u : 9u); ++ch)
            for (const uint8_t wave : {uint8_t{1}, uint8_t{3}})
                for (const uint16_t prev : {uint16_t{0}, uint16_t{0x1fff}})
                    for (size_t n = 1; n <= 5; ++n) {
                        Opl2State from = chip.state();
                        from.regBD = rhythm ? 0x20 : 0x00;  // rhythm mode, no drum keyed
                        from.rhythm_latched = rhythm;
                        const size_t j =
                            kChannelOffsets[ch][0] % 8 + 6 * (kChannelOffsets[ch][0] / 8);
                        from.regE0_live[j] = wave;
                        from.regC0_live[ch] = 0x0e;  // feedback 7, FM
                        from.regA0_live[ch] = 0;
                        from.regB0_live[ch] = 0;
                        from.params[j].increment = 0;                    // the phase stands
                        from.phase[j] = (wave == 1 ? 512u : 256u) << 9;  // a gated quarter begins
                        from.fb_last[ch] = 0x1fff;
                        from.fb_prev[ch] = prev;
                        ASSERT_NO_FATAL_FAILURE(stretch_matches_samples(
                            from, n,
                            std::string(rhythm ? "rhythm" : "melodic") + ", channel " +
                                std::to_string(ch) + ", waveform " + std::to_string(wave),
                            ran));
                    }
    EXPECT_EQ(ran, opl2::steady_blocks_available() ? (9 + 7) * 2 * 2 * 5 : 0);
}

// The blocks hand their sums to the DAC eight at a time: every 18-bit sum (with the bits above
// it, which the accumulator never holds, set in some), in a call whose length leaves a tail of
// single sums, must come out as the DAC's rule for one sum has it (the saturation at both ends,
// each exponent's dropped bits).
TEST(Opl2Paths, DacLanesMatchTheRule) {
    if (!opl2::steady_blocks_available()) GTEST_SKIP() << "no lane path on this CPU";
    std::vector<int32_t> sums;
    for (int32_t v = 0; v < (1 << 18); ++v)
        sums.push_back(v % 3 == 0 ? static_cast<int32_t>(static_cast<uint32_t>(v) | 0xfffc0000u)
                                  : v);
    sums.resize(sums.size() + 5, 0x1ffff);  // the largest positive sum in the tail
    std::vector<int16_t> out(sums.size());
    opl2::dac_samples(sums.data(), out.data(), sums.size());
    for (size_t i = 0; i < sums.size(); ++i)
        ASSERT_EQ(out[i], opl2::dac_sample(sums[i])) << "sum " << sums[i];
    EXPECT_EQ(opl2::dac_sample(0x1ffff), 32704);
    EXPECT_EQ(opl2::dac_sample(0x20000), -32768);
    EXPECT_EQ(opl2::dac_sample(511), 511);      // below 2^9: every bit kept
    EXPECT_EQ(opl2::dac_sample(1001), 1000);    // below 2^10: the lowest bit dropped
    EXPECT_EQ(opl2::dac_sample(-1027), -1028);  // below 2^11: two, rounding down
}

// The emulated PC renders up to every port access: one sample a call. Such calls take their
// steady samples from a block run ahead and handed out over the calls until the next write,
// which first brings the chip to its sample. Against the same program in whole calls between
// the writes: the same samples, and the same whole state where it is looked at (only now and
// then, so that a block runs ahead over many calls). Writes come in bursts two samples apart
// with quiet stretches of every length between them, regular and not.
TEST(Opl2Paths, SingleSampleCallsMatchWholeCalls) {
    for (const bool rhythm : {false, true}) {
        Opl2 single, whole;
        single.write(0x01, 0x20);
        whole.write(0x01, 0x20);
        std::mt19937 rng(rhythm ? 710 : 1193);
        std::vector<int16_t> out_single, out_whole;
        for (int burst = 0; burst < 300; ++burst) {
            const int writes = 1 + static_cast<int>(rng() % 10);
            for (int w = 0; w < writes; ++w) {
                write_random(rng, single, whole, rhythm);
                const uint32_t gap = w + 1 < writes ? 2 : (burst % 3 ? 700 : 20 + rng() % 2000);
                out_single.resize(gap);
                out_whole.resize(gap);
                for (uint32_t k = 0; k < gap; ++k)
                    single.generate(std::span(out_single).subspan(k, 1));
                whole.generate(out_whole);
                ASSERT_EQ(out_single, out_whole)
                    << (rhythm ? "rhythm" : "melodic") << ", burst " << burst << ", write " << w;
            }
            if (burst % 7 == 0) {
                ASSERT_EQ(single.state(), whole.state())
                    << (rhythm ? "rhythm" : "melodic") << ", burst " << burst;
            }
        }
        ASSERT_EQ(single.state(), whole.state()) << (rhythm ? "rhythm" : "melodic");
    }
}

// Rhythm mode and modulators without feedback in the lanes: the drums' phase inputs from the
// hi-hat and cymbal phases and the noise LFSR in every frame (stretches of every length, so
// that every frame of a block and every bit of the noise's stream comes up), the hi-hat and tom
// without a feedback chain, and modulators with feedback level 0 beside ones with some: from
// none to all nine with feedback, so that every list length and the nine at once run, with and
// without level 0 among them. Between calls the drums' keys change, rhythm mode goes off and
// on, feedback levels and connections are rewritten (channels 3 and 4 read the old level in
// the first frame after) and channels are keyed on, or off with a fast release so that some
// fall idle. Against the slot cycles (samples and whole state after every call), and from each
// state a stretch against as many single steady samples.
TEST(Opl2Paths, RhythmAndFeedbackFreeModulatorsMatchSlotCycles) {
    constexpr uint32_t kCalls[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 64, 127, 128, 129, 255, 700};
    constexpr size_t kLengths[] = {1, 2, 8, 9, 10, 11, 12, 16, 17, 25, 33, 64, 100, 127, 128};
    for (const bool rhythm : {true, false}) {
        const char* name = rhythm ? "rhythm" : "melodic";
        TwoChips chips;
        const auto both = [&chips](uint8_t reg, uint8_t value) { chips.both(reg, value); };
        std::mt19937 rng(rhythm ? 4321 : 1234);
        int stretches = 0, drum_frames = 0;
        auto stretch_as_samples = [&](int round) {
            const Opl2State from = chips.a.state();
            if (!opl2::steady_blocks_available() || !opl2::steady(from)) return;
            const size_t n = kLengths[rng() % std::size(kLengths)];
            ASSERT_NO_FATAL_FAILURE(stretch_matches_samples(
                from, n, std::string(name) + ", round " + std::to_string(round), stretches));
            if ((from.regBD & 0x20) && (from.regBD & 0x1f)) drum_frames += static_cast<int>(n);
        };
        uint8_t bd = rhythm ? 0x20 : 0;
        for (int round = 0; round < 60; ++round) {
            // How many channels read no feedback: none, some or all.
            const uint32_t zero_in_8 = std::array<uint32_t, 4>{0, 2, 4, 8}[round % 4];
            std::array<uint8_t, 9> b0{};
            for (uint8_t ch = 0; ch < 9; ++ch) {
                for (const uint8_t off : kChannelOffsets[ch]) {
                    both(static_cast<uint8_t>(0x20 + off), static_cast<uint8_t>(rng()));
                    both(static_cast<uint8_t>(0x40 + off), static_cast<uint8_t>(rng() & 0x9f));
                    both(static_cast<uint8_t>(0x60 + off), static_cast<uint8_t>(rng() | 0x80));
                    both(static_cast<uint8_t>(0x80 + off), static_cast<uint8_t>(rng()));
                    both(static_cast<uint8_t>(0xe0 + off), static_cast<uint8_t>(rng() & 3));
                }
                const uint32_t level = rng() % 8 < zero_in_8 ? 0 : 1 + rng() % 7;
                both(static_cast<uint8_t>(0xc0 + ch),
                     static_cast<uint8_t>((level << 1) | (rng() & 1)));
                both(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(rng()));
                b0[ch] = static_cast<uint8_t>(rng() & 0x1f);
                both(static_cast<uint8_t>(0xb0 + ch),
                     static_cast<uint8_t>(b0[ch] | (rng() % 4 ? 0x20 : 0)));
            }
            bd = static_cast<uint8_t>((rng() & 0xc0) | (rhythm ? 0x20 | (rng() & 0x1f) : 0));
            both(0xbd, bd);
            for (int k = 0; k < 12; ++k) {
                ASSERT_NO_FATAL_FAILURE(
                    chips.compare(kCalls[rng() % std::size(kCalls)],
                                  std::string(name) + ", round " + std::to_string(round)));
                ASSERT_NO_FATAL_FAILURE(stretch_as_samples(round));
                const auto ch = static_cast<uint8_t>(rng() % 9);
                switch (rng() % 6) {
                    case 0:  // other drums keyed
                        bd = static_cast<uint8_t>((bd & 0xe0) | (rng() & 0x1f));
                        both(0xbd, bd);
                        break;
                    case 1:  // rhythm mode off, or on again
                        if (rhythm) {
                            bd ^= 0x20;
                            both(0xbd, bd);
                        }
                        break;
                    case 2: {  // a new feedback level, often 0, and connection
                        const uint32_t level = rng() % 2 ? 0 : rng() % 8;
                        both(static_cast<uint8_t>(0xc0 + (rng() % 2 ? 3 + rng() % 2 : ch)),
                             static_cast<uint8_t>((level << 1) | (rng() & 1)));
                        break;
                    }
                    case 3:  // keyed on
                        both(static_cast<uint8_t>(0xb0 + ch), static_cast<uint8_t>(b0[ch] | 0x20));
                        break;
                    default:  // keyed off, the release fast, so that it falls idle
                        for (const uint8_t off : kChannelOffsets[ch])
                            both(static_cast<uint8_t>(0x80 + off),
                                 static_cast<uint8_t>(rng() | 0x0e));
                        both(static_cast<uint8_t>(0xb0 + ch), b0[ch]);
                        break;
                }
            }
        }
        if (opl2::steady_blocks_available()) {
            EXPECT_GE(stretches, 400) << name;
            if (rhythm) {
                EXPECT_GE(drum_frames, 10000) << name;
            }
        }
    }
}

}  // namespace
}  // namespace voxar::chips

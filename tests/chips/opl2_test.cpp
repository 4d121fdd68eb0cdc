// Behaviour of the OPL2 model that programs rely on, measured from outside where it can be
// (samples, status byte) and from the envelope state where the timing is the point.
#include "chips/opl2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace voxar::chips {
namespace {

constexpr int kCarrier0 = 3;  // slot of channel 0's carrier (register offset 03h)

struct Voice {
    uint8_t reg20 = 0x01, reg40 = 0x00, reg60 = 0xf0, reg80 = 0x0f, regE0 = 0;
};

void set_slot(Opl2& chip, int offset, const Voice& v) {
    chip.write(static_cast<uint8_t>(0x20 + offset), v.reg20);
    chip.write(static_cast<uint8_t>(0x40 + offset), v.reg40);
    chip.write(static_cast<uint8_t>(0x60 + offset), v.reg60);
    chip.write(static_cast<uint8_t>(0x80 + offset), v.reg80);
    chip.write(static_cast<uint8_t>(0xe0 + offset), v.regE0);
}

std::vector<int16_t> render(Opl2& chip, size_t n) {
    std::vector<int16_t> out(n);
    chip.generate(out);
    return out;
}

// Channel 0 as a lone carrier: the modulator is silent (TL 63) and the connection is FM.
// A slot takes new register values when its own slot cycle comes round, so, as a program on
// the real chip does, the voice is given a sample to settle before the key goes on.
void carrier_only(Opl2& chip, const Voice& carrier, uint8_t c0 = 0x00) {
    set_slot(chip, 0x00, Voice{0x01, 0x3f, 0xf0, 0x0f, 0});
    set_slot(chip, 0x03, carrier);
    chip.write(0xc0, c0);
    render(chip, 2);
}

void key_on(Opl2& chip, int ch, int fnum, int block) {
    chip.write(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(fnum & 0xff));
    chip.write(static_cast<uint8_t>(0xb0 + ch),
               static_cast<uint8_t>(0x20 | (block << 2) | ((fnum >> 8) & 3)));
}

void key_off(Opl2& chip, int ch, int fnum, int block) {
    chip.write(static_cast<uint8_t>(0xb0 + ch),
               static_cast<uint8_t>((block << 2) | ((fnum >> 8) & 3)));
}

int peak(const std::vector<int16_t>& v) {
    int p = 0;
    for (int16_t s : v)
        p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

// Samples until slot `slot` first satisfies `done`, at most `limit`.
template <typename Pred>
int samples_until(Opl2& chip, int slot, Pred done, int limit) {
    int16_t s;
    for (int n = 0; n < limit; ++n) {
        if (done(chip.state().eg_state[slot], chip.state().eg_level[slot])) return n;
        chip.generate(std::span(&s, 1));
    }
    return limit;
}

// Energy at `freq_hz` by correlation, for harmonic content measurements.
double tone_energy(const std::vector<int16_t>& v, double freq_hz) {
    const double w = 2.0 * std::acos(-1.0) * freq_hz / Opl2::kSampleRateHz;
    double re = 0, im = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        re += v[i] * std::cos(w * static_cast<double>(i));
        im += v[i] * std::sin(w * static_cast<double>(i));
    }
    return (re * re + im * im) / (static_cast<double>(v.size()) * v.size());
}

TEST(Opl2Envelope, RunsAttackDecaySustainRelease) {
    Opl2 chip;
    carrier_only(chip, Voice{0x21, 0x00, 0x88, 0x45, 0});  // EGT, AR 8, DR 8, SL 4, RR 5
    render(chip, 4);
    ASSERT_EQ(chip.state().eg_level[kCarrier0], 0x1ff);  // silent from power-on
    key_on(chip, 0, 0x200, 4);
    const auto attacking = [](int st, int) { return st == 0; };
    EXPECT_LT(samples_until(chip, kCarrier0, attacking, 4), 4);
    const auto at_top = [](int st, int level) { return st == 1 && level == 0; };
    const int attack = samples_until(chip, kCarrier0, at_top, 200000);
    EXPECT_GT(attack, 100);
    EXPECT_LT(attack, 200000);
    const auto sustaining = [](int st, int) { return st == 2; };
    EXPECT_LT(samples_until(chip, kCarrier0, sustaining, 400000), 400000);
    EXPECT_EQ(chip.state().eg_level[kCarrier0] >> 4, 4);  // sustain level 4 = 12 dB
    const int held = chip.state().eg_level[kCarrier0];
    render(chip, 20000);
    EXPECT_EQ(chip.state().eg_level[kCarrier0], held);  // EGT holds the level while keyed
    key_off(chip, 0, 0x200, 4);
    const auto silent = [](int st, int level) { return st == 3 && level >= 0x1f8; };
    EXPECT_LT(samples_until(chip, kCarrier0, silent, 2000000), 2000000);
    render(chip, 100);
    EXPECT_EQ(peak(render(chip, 2000)), 0);
}

TEST(Opl2Envelope, SustainWithoutEgtKeepsDecayingAtReleaseRate) {
    Opl2 chip;
    carrier_only(chip, Voice{0x01, 0x00, 0xf8, 0x25, 0});  // no EGT, SL 2, RR 5
    key_on(chip, 0, 0x200, 4);
    const auto sustaining = [](int st, int) { return st == 2; };
    ASSERT_LT(samples_until(chip, kCarrier0, sustaining, 400000), 400000);
    const int start = chip.state().eg_level[kCarrier0];
    render(chip, 20000);
    EXPECT_GT(chip.state().eg_level[kCarrier0], start + 16);
    EXPECT_EQ(chip.state().eg_state[kCarrier0], 2);
}

TEST(Opl2Envelope, AttackTimeHalvesPerRateStepAndRate15IsInstant) {
    int previous = 0;
    for (int ar = 6; ar <= 15; ++ar) {
        Opl2 chip;
        carrier_only(chip, Voice{0x21, 0x00, static_cast<uint8_t>(ar << 4), 0x0f, 0});
        key_on(chip, 0, 0x200, 4);
        render(chip, 1);
        const auto at_top = [](int, int level) { return level == 0; };
        const int n = samples_until(chip, kCarrier0, at_top, 400000);
        if (ar == 15) {
            EXPECT_LE(n, 1) << "AR 15";
        } else if (previous != 0) {
            const double ratio = static_cast<double>(previous) / n;
            EXPECT_GT(ratio, 1.6) << "AR " << ar;
            EXPECT_LT(ratio, 2.5) << "AR " << ar;
        }
        previous = n;
    }
}

TEST(Opl2Envelope, AttackRateZeroNeverStarts) {
    Opl2 chip;
    carrier_only(chip, Voice{0x21, 0x00, 0x0f, 0x0f, 0});
    key_on(chip, 0, 0x200, 4);
    // Stuck in attack at full attenuation; being in attack, the slot is not gated off, so the
    // negative half of its sine leaves the -1 of the one's complement (as on the die).
    EXPECT_LE(peak(render(chip, 20000)), 1);
    EXPECT_EQ(chip.state().eg_state[kCarrier0], 0);
    EXPECT_EQ(chip.state().eg_level[kCarrier0], 0x1ff);
}

// Decay time from 0 to SL 15 (45 dB) for DR 6 at every block, with and without KSR.
int decay_samples(int block, bool ksr) {
    Opl2 chip;
    carrier_only(chip, Voice{static_cast<uint8_t>(0x21 | (ksr ? 0x10 : 0)), 0x00, 0xf6, 0xff, 0});
    key_on(chip, 0, 0x200, block);
    const auto sustaining = [](int st, int) { return st == 2; };
    return samples_until(chip, kCarrier0, sustaining, 1000000);
}

TEST(Opl2Envelope, KeyScaleRateSpeedsUpHigherBlocks) {
    std::vector<int> with, without;
    for (int block = 0; block < 8; ++block) {
        with.push_back(decay_samples(block, true));
        without.push_back(decay_samples(block, false));
    }
    for (int block = 1; block < 8; ++block) {
        EXPECT_LT(with[block], with[block - 1]) << "KSR 1, block " << block;
        EXPECT_LE(without[block], without[block - 1]) << "KSR 0, block " << block;
    }
    // The effective rate is 4 x DR + k, k = block / 2 (KSR 0) or 2 x block + F-number bit 9
    // (KSR 1); the time halves every 4 steps of it and shrinks as 4 / (4 + k mod 4) in between:
    // DR 6 gives rates 24..27 without KSR (1.75 : 1) and 25..39 with it (11.2 : 1).
    EXPECT_NEAR(static_cast<double>(without[0]) / without[7], 1.75, 0.1);
    EXPECT_NEAR(static_cast<double>(with[0]) / with[7], 11.2, 0.6);
}

TEST(Opl2Envelope, NoteSelectPicksTheFnumberBitForKeyScaling) {
    // KSR 1 at block 4 adds 8 plus one F-number bit: bit 9 (08h bit 6 clear) or bit 8 (set).
    // F-number 100h has only bit 8, so note select turns k = 8 into k = 9: 5/4 of the speed.
    const auto decay = [](uint8_t reg08) {
        Opl2 chip;
        chip.write(0x08, reg08);
        carrier_only(chip, Voice{0x31, 0x00, 0xf6, 0xff, 0});
        key_on(chip, 0, 0x100, 4);
        const auto sustaining = [](int st, int) { return st == 2; };
        return samples_until(chip, kCarrier0, sustaining, 1000000);
    };
    EXPECT_NEAR(static_cast<double>(decay(0x00)) / decay(0x40), 1.25, 0.05);
}

TEST(Opl2Operator, FeedbackBendsTheSineUntilItTurnsToNoise) {
    // Modulator alone (additive connection, carrier silent). Feedback 1..4 move ever more of the
    // energy from the fundamental into its harmonics; at 7 most of it is no harmonic at all.
    double previous = -1;
    for (int fb = 0; fb <= 7; ++fb) {
        Opl2 chip;
        set_slot(chip, 0x00, Voice{0x21, 0x00, 0xf0, 0x0f, 0});
        set_slot(chip, 0x03, Voice{0x21, 0x3f, 0xf0, 0x0f, 0});
        chip.write(0xc0, static_cast<uint8_t>((fb << 1) | 1));
        render(chip, 2);
        key_on(chip, 0, 0x200, 3);  // 194 Hz
        render(chip, 200);
        const auto v = render(chip, 8192);
        double total = 0;
        for (int16_t x : v)
            total += double(x) * x;
        total /= static_cast<double>(v.size());
        const double f0 = 0x200 * (1 << 3) * static_cast<double>(Opl2::kSampleRateHz) / (1 << 20);
        const double fundamental = 2 * tone_energy(v, f0);  // power of that partial
        double harmonics = 0;
        for (int k = 2; k <= 30; ++k)
            harmonics += 2 * tone_energy(v, f0 * k);
        const double overtone_share = 1.0 - fundamental / total;
        if (fb == 0) {
            EXPECT_LT(overtone_share, 1e-3);
        } else if (fb <= 4) {
            EXPECT_GT(overtone_share, previous + 0.005) << "feedback " << fb;
        } else if (fb == 7) {
            EXPECT_LT((fundamental + harmonics) / total, 0.5);
        }
        previous = overtone_share;
    }
}

TEST(Opl2Operator, ConnectionChoosesFmOrAdditive) {
    struct Case {
        uint8_t c0;
        bool modulator_heard;
    };
    for (const Case c : {Case{0x00, false}, Case{0x01, true}}) {
        Opl2 chip;
        set_slot(chip, 0x00, Voice{0x21, 0x00, 0xf0, 0x0f, 0});  // loud modulator
        set_slot(chip, 0x03, Voice{0x21, 0x3f, 0xf0, 0x0f, 0});  // carrier at TL 63
        chip.write(0xc0, c.c0);
        render(chip, 2);
        key_on(chip, 0, 0x200, 4);
        render(chip, 100);
        const int p = peak(render(chip, 2000));
        if (c.modulator_heard) {
            EXPECT_GT(p, 3500) << "c0=" << int(c.c0);
        } else {
            EXPECT_LT(p, 64) << "c0=" << int(c.c0);
        }
    }
}

TEST(Opl2Operator, WaveformSelectNeedsRegister01Bit5) {
    // Waveform 1 (half sine) never goes negative; the sine does.
    const auto negative_peak = [](Opl2& chip) {
        const auto v = render(chip, 2000);
        return -*std::min_element(v.begin(), v.end());
    };
    Opl2 chip;
    carrier_only(chip, Voice{0x21, 0x00, 0xf0, 0x0f, 0});
    key_on(chip, 0, 0x200, 4);
    render(chip, 100);
    chip.write(0xe3, 0x01);  // 01h bit 5 clear: dropped
    render(chip, 4);
    EXPECT_GT(negative_peak(chip), 3500);
    chip.write(0x01, 0x20);
    EXPECT_GT(negative_peak(chip), 3500);  // enabling later does not revive the dropped write
    chip.write(0xe3, 0x01);
    render(chip, 4);
    EXPECT_LE(negative_peak(chip), 0);
    chip.write(0x01, 0x00);  // clearing the bit keeps the waveform already set
    EXPECT_LE(negative_peak(chip), 0);
    chip.write(0xe3, 0x00);
    render(chip, 4);
    EXPECT_LE(negative_peak(chip), 0);
}

TEST(Opl2Operator, WaveformsHaveTheirShapes) {
    struct Case {
        int wf;
        double negative_share;  // fraction of samples below zero
        double zero_share;      // fraction of samples exactly zero
    };
    for (const Case c :
         {Case{0, 0.5, 0.0}, Case{1, 0.0, 0.5}, Case{2, 0.0, 0.0}, Case{3, 0.0, 0.5}}) {
        Opl2 chip;
        chip.write(0x01, 0x20);
        carrier_only(chip, Voice{0x21, 0x00, 0xf0, 0x0f, static_cast<uint8_t>(c.wf)});
        key_on(chip, 0, 0x200, 4);
        render(chip, 100);
        const auto v = render(chip, 155 * 128);  // whole periods: 128 samples at 200h, block 4
        const double n = static_cast<double>(v.size());
        const double neg = std::count_if(v.begin(), v.end(), [](int16_t s) { return s < 0; }) / n;
        const double zero = std::count(v.begin(), v.end(), int16_t{0}) / n;
        EXPECT_NEAR(neg, c.negative_share, 0.03) << "waveform " << c.wf;
        EXPECT_NEAR(zero, c.zero_share, 0.03) << "waveform " << c.wf;
    }
}

TEST(Opl2Operator, TotalLevelAndKeyScaleLevelAttenuate) {
    struct Case {
        uint8_t reg40;
        int block;
        double expected_db;  // below TL 0 without KSL
    };
    // TL is 0.75 dB per step. KSL grows 6 dB (KSL 3), 3 dB (KSL 1) or 1.5 dB (KSL 2) per octave
    // from zero at the bottom: F-number 200h reaches the scale at block 1 and 36 dB (KSL 3) at 7.
    const Case cases[] = {{0x00, 4, 0.0},  {0x08, 4, 6.0},  {0x10, 4, 12.0},
                          {0x20, 4, 24.0}, {0xc0, 1, 0.0},  {0xc0, 3, 12.0},
                          {0xc0, 7, 36.0}, {0x40, 7, 18.0}, {0x80, 7, 9.0}};
    double reference = 0;
    for (const Case& c : cases) {
        Opl2 chip;
        carrier_only(chip, Voice{0x21, c.reg40, 0xf0, 0x0f, 0});
        key_on(chip, 0, 0x200, c.block);
        render(chip, 100);
        const double p = peak(render(chip, 4000));
        if (reference == 0) reference = p;
        EXPECT_NEAR(20.0 * std::log10(reference / p), c.expected_db, 0.6)
            << "40h=" << int(c.reg40) << " block " << c.block;
    }
}

// Peak-to-trough of a tone's envelope over whole tremolo cycles, in dB.
double tremolo_swing_db(uint8_t bd) {
    Opl2 chip;
    carrier_only(chip, Voice{0xa1, 0x00, 0xf0, 0x0f, 0});  // AM, EGT
    chip.write(0xbd, bd);
    key_on(chip, 0, 0x200, 4);
    const auto v = render(chip, 30000);  // about 3.6 tremolo cycles at 3.7 Hz
    int lo = 1 << 20, hi = 0;
    for (size_t start = 1000; start + 256 <= v.size(); start += 256) {
        int p = 0;
        for (size_t i = start; i < start + 256; ++i)
            p = std::max(p, std::abs(int{v[i]}));
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    return 20.0 * std::log10(static_cast<double>(hi) / lo);
}

TEST(Opl2Lfo, TremoloDepthFollowsBdBit7) {
    EXPECT_NEAR(tremolo_swing_db(0x00), 1.0, 0.4);
    EXPECT_NEAR(tremolo_swing_db(0x80), 4.8, 0.5);
}

// Largest relative spread of a slot's phase increment over a vibrato cycle, in cents.
double vibrato_spread_cents(uint8_t bd, uint8_t reg20) {
    Opl2 chip;
    carrier_only(chip, Voice{reg20, 0x00, 0xf0, 0x0f, 0});
    chip.write(0xbd, bd);
    key_on(chip, 0, 0x200, 4);
    render(chip, 10);
    uint32_t lo = ~0u, hi = 0, last = chip.state().phase[kCarrier0];
    int16_t s;
    for (int n = 0; n < 9000; ++n) {
        chip.generate(std::span(&s, 1));
        const uint32_t now = chip.state().phase[kCarrier0];
        const uint32_t step = (now - last) & 0x7ffff;
        last = now;
        lo = std::min(lo, step);
        hi = std::max(hi, step);
    }
    return 1200.0 * std::log2(static_cast<double>(hi) / lo) / 2.0;
}

TEST(Opl2Lfo, VibratoDepthFollowsBdBit6) {
    EXPECT_EQ(vibrato_spread_cents(0x40, 0x21), 0.0);  // VIB off in 20h: no vibrato
    EXPECT_NEAR(vibrato_spread_cents(0x00, 0x61), 7.0, 1.0);
    EXPECT_NEAR(vibrato_spread_cents(0x40, 0x61), 14.0, 1.5);
}

TEST(Opl2Rhythm, BdhBitsPlayTheDrumsOnlyInRhythmMode) {
    struct Case {
        uint8_t bd;
        bool sound;
    };
    // Channels 6-8 voiced, none keyed through B6h-B8h.
    for (const Case c : {Case{0x10, false}, Case{0x30, true}, Case{0x28, true}, Case{0x24, true},
                         Case{0x22, true}, Case{0x21, true}, Case{0x20, false}}) {
        Opl2 chip;
        for (int offset : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}) {
            set_slot(chip, offset, Voice{0x21, 0x00, 0xf4, 0x0f, 0});
        }
        for (int ch = 6; ch < 9; ++ch) {
            chip.write(static_cast<uint8_t>(0xa0 + ch), 0x00);
            chip.write(static_cast<uint8_t>(0xb0 + ch), 0x0a);  // block 2, key off
        }
        render(chip, 2);
        chip.write(0xbd, c.bd);
        render(chip, 100);
        const int p = peak(render(chip, 4000));
        if (c.sound) {
            EXPECT_GT(p, 500) << "BDh=" << int(c.bd);
        } else {
            EXPECT_EQ(p, 0) << "BDh=" << int(c.bd);
        }
    }
}

TEST(Opl2Rhythm, BassDrumIsTwiceAsLoudAsTheSameMelodicVoice) {
    const auto bass_drum_peak = [](bool rhythm) {
        Opl2 chip;
        set_slot(chip, 0x10, Voice{0x21, 0x3f, 0xf0, 0x0f, 0});
        set_slot(chip, 0x13, Voice{0x21, 0x08, 0xf0, 0x0f, 0});
        chip.write(0xa6, 0x00);
        render(chip, 2);
        if (rhythm) {
            chip.write(0xb6, 0x11);  // block 4, F-number 100h, key off
            chip.write(0xbd, 0x30);
        } else {
            chip.write(0xb6, 0x31);
        }
        render(chip, 100);
        return peak(render(chip, 4000));
    };
    const int melodic = bass_drum_peak(false);
    EXPECT_NEAR(bass_drum_peak(true), 2 * melodic, 16);
}

TEST(Opl2Timers, ClassicDetectionSequence) {
    // Whatever the LFO phase the sequence starts at, 80 us (4 samples) and a little is enough.
    for (int phase = 0; phase < 8; ++phase) {
        Opl2 chip;
        render(chip, static_cast<size_t>(phase));
        chip.write(0x04, 0x60);
        chip.write(0x04, 0x80);
        EXPECT_EQ(chip.read_status() & 0xe0, 0x00);
        chip.write(0x02, 0xff);
        chip.write(0x04, 0x21);
        render(chip, 6);  // 120 us
        EXPECT_EQ(chip.read_status() & 0xe0, 0xc0) << "phase " << phase;
        chip.write(0x04, 0x60);
        chip.write(0x04, 0x80);
        EXPECT_EQ(chip.read_status() & 0xe0, 0x00);
    }
}

TEST(Opl2Timers, PeriodsMasksAndReset) {
    struct Case {
        uint8_t preset_reg;
        uint8_t preset;
        uint8_t control;
        uint8_t flag;
        int period_samples;  // 80 us = 4 samples per step (timer 1), 320 us = 16 (timer 2)
    };
    const Case cases[] = {{0x02, 0xf6, 0x01, 0x40, 40},
                          {0x02, 0x00, 0x01, 0x40, 1024},
                          {0x03, 0xfe, 0x02, 0x20, 32},
                          {0x03, 0xc0, 0x02, 0x20, 1024}};
    for (const Case& c : cases) {
        Opl2 chip;
        chip.write(c.preset_reg, c.preset);
        chip.write(0x04, c.control);
        int16_t s;
        std::vector<int> overflow_at;
        for (int n = 0; n < 4 * c.period_samples && overflow_at.size() < 3; ++n) {
            chip.generate(std::span(&s, 1));
            if (chip.read_status() & c.flag) {
                EXPECT_EQ(chip.read_status() & 0x80, 0x80);
                overflow_at.push_back(n);
                chip.write(0x04, 0x80);  // reset the flags; the timer keeps running
                EXPECT_EQ(chip.read_status() & 0xe0, 0);
            }
        }
        ASSERT_EQ(overflow_at.size(), 3u) << "preset " << int(c.preset);
        EXPECT_EQ(overflow_at[2] - overflow_at[1], c.period_samples);
        EXPECT_EQ(overflow_at[1] - overflow_at[0], c.period_samples);
    }
    // A masked timer never raises its flag.
    Opl2 chip;
    chip.write(0x02, 0xff);
    chip.write(0x04, 0x41);
    render(chip, 100);
    EXPECT_EQ(chip.read_status() & 0xe0, 0x00);
}

TEST(Opl2Timers, CsmModeKeysEverySlotOnTimer1Reload) {
    // CSM: each timer 1 reload (its start and every overflow) keys all slots on for one sample.
    struct Case {
        uint8_t reg08;
        int key_ons;
    };
    for (const Case c : {Case{0x80, 1 + 1024 / 64}, Case{0x00, 0}}) {
        Opl2 chip;
        carrier_only(chip, Voice{0x01, 0x00, 0xf0, 0x04, 0});  // no key on in B0h
        chip.write(0xa0, 0x00);
        chip.write(0xb0, 0x12);
        chip.write(0x08, c.reg08);
        chip.write(0x02, 0xf0);  // reload every 16 x 4 samples
        chip.write(0x04, 0x01);
        int key_ons = 0;
        int16_t s;
        for (int n = 0; n < 1024; ++n) {
            const int before = chip.state().eg_state[kCarrier0];
            chip.generate(std::span(&s, 1));
            if (before == 3 && chip.state().eg_state[kCarrier0] == 0) ++key_ons;
        }
        EXPECT_NEAR(key_ons, c.key_ons, 1) << "08h=" << int(c.reg08);
    }
}

// The die's latency: a sample is the sum latched in the sample before, and a key-on written
// just before sample k reaches each carrier when its channel's cycle hands the register over.
// Channel 5's hand-over falls right after the write point (slot cycle 5), so its carrier starts
// one sample sooner than the others; carriers 15-17 (channels 6-8) start in the same frame as
// channel 5's, but their outputs fall after the latch and count in the sample after.
TEST(Opl2Timing, KeyOnReachesTheDacAfterTheDiesLatency) {
    static constexpr int kModulator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0a, 0x10, 0x11, 0x12};
    static constexpr int kFirstSound[9] = {3, 3, 3, 3, 3, 2, 3, 3, 3};
    for (int ch = 0; ch < 9; ++ch) {
        Opl2 chip;
        set_slot(chip, kModulator[ch], Voice{0x01, 0x3f, 0xf0, 0x0f, 0});  // silent
        set_slot(chip, kModulator[ch] + 3, Voice{0x01, 0x00, 0xf0, 0x0f, 0});
        render(chip, 2);
        key_on(chip, ch, 0x200, 4);
        const auto out = render(chip, 8);
        const auto first = std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; });
        EXPECT_EQ(first - out.begin(), kFirstSound[ch]) << "channel " << ch;
    }
}

// BDh and 08h act from slot cycle 4, one slot cycle before the point where the other writes
// land: slot 4 has already stepped in the sample of the write, and does so with the new value.
// With vibrato on at position 1, F-number 3FFh bends by 3 deep and 1 shallow; at block 7 a step
// is 32 x MULT x the F-number: at MULT 1 the deep step is 128 longer. No other slot has stepped
// with the new depth yet. When slot 4 took new registers over at the end of that very cycle
// (written one sample before), the cycle ran with the old ones: MULT 2 written then still
// gives 128, and the next step is a MULT 2 one.
TEST(Opl2Timing, Slot4TakesTheVibratoDepthInTheSampleOfTheWrite) {
    struct Case {
        const char* name;
        uint8_t slot4_20h_before;  // written one sample before BDh (0: nothing)
        uint32_t slot4_next_step;
    };
    for (const Case c : {Case{"no register waiting", 0x00, 64u * 0x402},
                         Case{"new MULT handed over in that cycle", 0x42, 128u * 0x402}}) {
        Opl2 chip;
        for (int off = 0; off < 6; ++off)
            chip.write(static_cast<uint8_t>(0x20 + off), 0x41);  // VIB, MULT 1
        for (uint8_t ch = 0; ch < 3; ++ch) {
            chip.write(static_cast<uint8_t>(0xa0 + ch), 0xff);
            chip.write(static_cast<uint8_t>(0xb0 + ch), 0x1f);  // block 7, key off
        }
        int16_t sample;
        while (chip.state().vib_pos != 1 || chip.state().lfo > 1000)
            chip.generate(std::span(&sample, 1));
        if (c.slot4_20h_before) {
            chip.write(0x24, c.slot4_20h_before);
            chip.generate(std::span(&sample, 1));
        }
        const auto before = chip.state().phase;
        chip.write(0xbd, 0x40);
        const auto after = chip.state().phase;
        for (int slot = 0; slot < Opl2State::kSlots; ++slot)
            EXPECT_EQ((after[slot] - before[slot]) & 0x7ffff, slot == 4 ? 128u : 0u)
                << c.name << ", slot " << slot;
        chip.generate(std::span(&sample, 1));
        const auto next = chip.state().phase;
        for (int slot = 0; slot < 6; ++slot)  // one deep step each: 64 x (3FFh + 3) at MULT 1
            EXPECT_EQ((next[slot] - after[slot]) & 0x7ffff,
                      slot == 4 ? c.slot4_next_step : 64u * 0x402)
                << c.name << ", slot " << slot;
    }
}

TEST(Opl2State, SameWritesGiveSameStateAndSamples) {
    Opl2 a, b;
    for (Opl2* chip : {&a, &b}) {
        carrier_only(*chip, Voice{0x21, 0x00, 0xf4, 0x24, 0});
        key_on(*chip, 0, 0x155, 5);
    }
    const auto va = render(a, 5000);
    EXPECT_EQ(va, render(b, 5000));
    EXPECT_TRUE(a.state() == b.state());
    b.write(0x43, 0x01);
    EXPECT_FALSE(a.state() == b.state());
    a.reset();
    EXPECT_TRUE(a.state() == Opl2{}.state());
}

}  // namespace
}  // namespace voxar::chips

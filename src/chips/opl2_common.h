// What the OPL2 model's slot-cycle path (opl2.cpp) and its steady-sample path (opl2_steady.cpp)
// share: the slot layout, the ROM tables and the once-per-sample events. Internal to src/chips.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "chips/opl2.h"

namespace voxar::chips::opl2 {

constexpr int kSlots = Opl2State::kSlots;
constexpr int kChannels = Opl2State::kChannels;

// One output sample is 72 master clocks = 18 slot cycles; cycle i runs the envelope and phase
// generators of slot i, the log-sine lookup of slot i, the exponent lookup of slot i-1 and the
// output of slot i-2 (a three-stage operator pipeline).
constexpr std::array<uint8_t, kSlots> kSlotChannel = {0, 1, 2, 0, 1, 2, 3, 4, 5,
                                                      3, 4, 5, 6, 7, 8, 6, 7, 8};
constexpr bool is_carrier(int slot) {
    return slot % 6 >= 3;
}

// MULT 0..15 as twice the frequency multiple (0.5, 1, 2, ... 10, 10, 12, 12, 15, 15).
constexpr std::array<uint8_t, 16> kMultipleX2 = {1,  2,  4,  6,  8,  10, 12, 14,
                                                 16, 18, 20, 20, 24, 24, 30, 30};

// Per waveform and phase quarter (phase bits 9..8): bit 0 the output passes the gate, bit 1 it
// is negated. Sine; half sine (negative half gated off); abs sine; pulse sine (2nd and 4th
// quarters gated off).
constexpr uint8_t kWaveGateSign[4][4] = {{1, 1, 3, 3}, {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 0, 1, 0}};

// The two ROMs of the operator: a quarter sine as -log2(sin) in 1/256 units and 2^-x as a
// 10-bit mantissa with its implicit leading one. Their contents are these formulas, rounded. The
// other tables are worked out from them and from the envelope clock's rules.
struct Tables {
    std::array<uint16_t, 256> log_sine{};
    std::array<uint16_t, 256> exponent{};
    std::array<uint16_t, 256> exponent_out{};  // the exponent one bit up: the 13-bit output
    // The operator's output for every log-sine plus attenuation (13 bits, below 8192) and sign
    // (8192 for negative): exponent_out shifted right by the integer part, every bit inverted
    // where negative; one lookup for the steady paths.
    std::array<int16_t, 16384> output{};
    // The operator's first stage per waveform and 10-bit phase, for the steady samples: bits
    // 11..0 the log-sine (second and fourth quarters mirrored), or 4095 where the waveform gates
    // the output off, which shifts the whole mantissa out; bit 14 the gate, bits 15 and 13 the
    // sign (bits 13..0 plus the attenuation index `output`).
    std::array<std::array<uint16_t, 1024>, 4> wave{};
    // The same without the gate and sign bits 15 and 14, the four waveforms one after another
    // (waveform w at w x 1024): the index into `output` before the attenuation, for the lanes'
    // frames that keep no entry for the pipe.
    std::array<uint16_t, 4 * 1024> wave_index{};
    // Envelope step masks (bit 0: the level moves by a quarter step, 1: a half, 2: a whole) per
    // envelope clock (sub-counter, 1 + lowest set counter bit, counter bits 1..0) and rate key.
    std::array<std::array<std::array<std::array<uint8_t, 65>, 4>, 14>, 2> eg_steps{};
    // The same rows as a bit per rate key 0..63 whose mask there is not 0.
    std::array<std::array<std::array<uint64_t, 4>, 14>, 2> eg_step_keys{};
    // Room for a 32-bit gather of the last step mask (the lane path reads 4 bytes a mask).
    std::array<uint8_t, 4> gather_room{};
};

// Where a waveform of Tables::wave begins in Tables::wave_index.
inline uint16_t index_base(const Tables& tab, const uint16_t* wave) {
    for (uint16_t w = 1; w < 4; ++w)
        if (wave == tab.wave[w].data()) return static_cast<uint16_t>(w * 1024);
    return 0;
}

// The tables, made once on first use.
const Tables& tables();

constexpr int kNoRateKey = 64;  // rate 0: the envelope never steps

constexpr int32_t sign_extend13(uint32_t v) {
    return static_cast<int32_t>((v & 0x1fff) ^ 0x1000) - 0x1000;
}

// Slot cycle at which host writes reach the chip, relative to the output sample frame.
constexpr int kWriteCycle = 5;

enum EgState : uint8_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3 };

// What the envelope steps of a sample read of the envelope counter: its bits 1..0 and 1 + the
// index of its lowest set bit, when that bit is among bits 0..12.
inline void latch_envelope_clock(Opl2State& s, uint32_t counter) {
    s.eg_timer_low = counter & 3;
    const int lowest = std::countr_zero(counter);  // 32 when the counter is 0
    s.eg_shift = static_cast<uint8_t>(lowest <= 12 ? lowest + 1 : 0);
}

// Tremolo, at the start of slot cycle 0 once the counter's low 7 bits are latched in trem_out: a
// 9-bit up/down counter turning at 0 and 105 (of those 7 bits), stepped when `step` (every 64
// samples).
inline void step_tremolo(Opl2State& s, bool step) {
    const bool limit = s.trem_out == 0 || (s.trem_out & 105) == 105;
    if (limit && !s.trem_limit) s.trem_down = !s.trem_down;
    s.trem_limit = limit;
    if (step) s.trem_value = (s.trem_value + (s.trem_down ? 0x1ff : 1)) & 0x1ff;
}

// The hi-hat phase bits latched at slot cycle 13 (bits 2, 3, 7, 8 of its 10-bit phase) and the
// cymbal's at cycle 17 (bits 3, 5), from a 19-bit phase accumulator.
constexpr uint8_t hi_hat_bits(uint32_t phase) {
    const uint32_t p = phase >> 9;
    return static_cast<uint8_t>(((p >> 2) & 1) | (((p >> 3) & 1) << 1) | (((p >> 7) & 1) << 2) |
                                (((p >> 8) & 1) << 3));
}
constexpr uint8_t cymbal_bits(uint32_t phase) {
    const uint32_t p = phase >> 9;
    return static_cast<uint8_t>(((p >> 3) & 1) | (((p >> 5) & 1) << 1));
}

// Once-per-sample events that happen at the start of slot cycle i, before its slot is processed.
template <int i>
void sample_events(Opl2State& s, bool rhythm) {
    if (i == 0) {
        s.trem_out = s.trem_value & 0x7f;
        s.csm_keyon = (s.reg08 & 0x80) && s.t1_load;
        if (!s.eg_subcnt) latch_envelope_clock(s, s.eg_timer);  // it advanced last sample
        // Bit-serial 18-bit counter: +1 every second sample, carry out of bit 17 wraps round.
        const uint32_t carry_in = (s.eg_timer_carry || s.eg_subcnt) ? 1 : 0;
        s.eg_timer += carry_in;
        s.eg_timer_carry = (s.eg_timer >> 18) != 0;
        s.eg_timer &= 0x3ffff;

        step_tremolo(s, s.trem_step || (s.test & 0x08));
        if (s.test & 0x80) {
            s.trem_value = 0;
            s.trem_down = false;
        }
    }
    if (i == 12) s.rhythm_latched = rhythm;
    if (i == 13) s.hh_bits = hi_hat_bits(s.phase[13]);
    if (i == 17) {
        s.t1_start = s.timer_control & 0x01;
        s.trem_step = (s.lfo & 63) == 63;
        if (rhythm) s.tc_bits = cymbal_bits(s.phase[17]);
    }
}

// Stopped, clear and not being started: the timers stay so until the next write, and all a
// slot cycle can still do to them is clear a masked flag.
inline bool timers_idle(const Opl2State& s) {
    return (s.t1_start_hist | s.t2_start_hist | s.t1_count | s.t2_count | (s.timer_control & 0x03) |
            (s.test & 0x02)) == 0 &&
           !s.t1_start && !s.t1_load && !s.t1_overflow && !s.t2_overflow;
}

inline void clear_masked_flags(Opl2State& s) {
    if (s.timer_control & 0x40) s.t1_flag = false;
    if (s.timer_control & 0x20) s.t2_flag = false;
}

// The sample counter behind timers, tremolo and vibrato, and the envelope sub-counter: they step
// at the end of slot cycle 17.
inline void advance_lfo(Opl2State& s) {
    const bool vib_step = s.lfo == 1023 || (s.test & 0x08);
    s.lfo = (s.lfo + 1) & 1023;
    if (vib_step) s.vib_pos = (s.vib_pos + 1) & 7;
    if (s.test & 0x80) {
        s.lfo = 0;
        s.vib_pos = 0;
    }
    s.eg_subcnt = !s.eg_subcnt;
}

// The phase step of a slot with vibrato on: the F-number bent by up to 1/128 (1/64 deep) of
// itself in the vibrato position's pattern.
inline uint32_t vibrato_increment(uint32_t vib_pos, uint32_t fnum, uint32_t block, uint8_t r20,
                                  bool vibrato_deep) {
    int32_t f = static_cast<int32_t>(fnum);
    int vib = 0;
    const bool sel1 = (vib_pos & 3) == 2;
    const bool sel2 = vib_pos & 1;
    if (vibrato_deep) {
        if (sel1) vib = (fnum >> 7) & 7;
        if (sel2) vib = (fnum >> 8) & 3;
    } else {
        if (sel1) vib = (fnum >> 8) & 3;
        if (sel2) vib = (fnum >> 9) & 1;
    }
    f = (vib_pos & 4) ? ((f - vib) & 1023) : f + vib;
    const uint32_t freq = (static_cast<uint32_t>(f) << block) >> 1;
    return (freq * kMultipleX2[r20 & 15]) >> 1;
}

// Slot j's phase step at vibrato position `vib_pos`, from the live registers (vibrato bends its
// channel's F-number).
inline uint32_t slot_phase_step(const Opl2State& s, int j, uint32_t vib_pos) {
    const uint8_t r20 = s.reg20_live[j];
    if (!(r20 & 0x40)) return s.params[j].increment;
    const int ch = kSlotChannel[j];
    const uint32_t fnum = s.regA0_live[ch] | ((s.regB0_live[ch] & 3u) << 8);
    const uint32_t block = (s.regB0_live[ch] >> 2) & 7;
    return vibrato_increment(vib_pos, fnum, block, r20, s.regBD & 0x40);
}

// The phase the hi-hat (13), snare (16) and cymbal (17) slots use in rhythm mode instead of
// their own: bits of the hi-hat and cymbal phases mixed with the noise bit.
template <int i>
uint32_t rhythm_phase(uint32_t hh_bits, uint32_t tc_bits, bool noise) {
    const uint32_t hh2 = hh_bits & 1, hh3 = (hh_bits >> 1) & 1;
    const uint32_t hh7 = (hh_bits >> 2) & 1, hh8 = (hh_bits >> 3) & 1;
    const uint32_t tc3 = tc_bits & 1, tc5 = (tc_bits >> 1) & 1;
    const uint32_t ring = (hh2 ^ hh7) | (tc5 ^ hh3) | (tc5 ^ tc3);
    const uint32_t n = noise ? 1 : 0;
    if (i == 13) return (ring << 9) | ((n ^ ring) ? 0xd0 : 0x34);
    if (i == 16) return (hh8 << 9) | ((n ^ hh8) << 8);
    return (ring << 9) | 0x100;
}

template <int i>
uint32_t rhythm_phase(const Opl2State& s, bool noise) {
    return rhythm_phase<i>(s.hh_bits, s.tc_bits, noise);
}

constexpr uint8_t kRhythmKey[6] = {0x10, 0x01, 0x04, 0x10, 0x08, 0x02};  // BDh bit per slot 12+

// Whether nothing can change in the next sample but what the slots compute, so that it may run
// as a steady sample (see opl2_steady.h).
inline bool steady(const Opl2State& s) {
    // 01h bit 5 (waveform select enable) only gates writes; the other bits are test modes.
    return s.slot_dirty == 0 && s.channel_dirty == 0 && (s.test & 0xdf) == 0 && !s.csm_keyon &&
           (s.noise & 0x7fffff) != 0 && timers_idle(s);
}

// The noise LFSR (new bit = bit 22 ^ bit 8, shifted in at bit 0) stepped 18 times at once: the
// first nine new bits take bit 8 from the old word, the next nine from the first new ones.
// Never 0 from a non-zero word (the step is invertible), so the stuck-at-zero rule never applies.
constexpr uint32_t noise_after_18_steps(uint32_t n) {
    const uint32_t bits = ((n >> 5) ^ ((n << 9) & 0x3fe00) ^ (((n >> 14) ^ n) & 0x1ff)) & 0x3ffff;
    return ((n << 18) | bits) & 0x7fffff;
}

constexpr uint32_t noise_stepped(uint32_t n, int steps) {
    for (int k = 0; k < steps; ++k)
        n = ((n << 1) | (((n >> 22) ^ (n >> 8)) & 1)) & 0x7fffff;
    return n;
}
static_assert(noise_after_18_steps(0x201) == noise_stepped(0x201, 18));
static_assert(noise_after_18_steps(0x7fffff) == noise_stepped(0x7fffff, 18));
static_assert(noise_after_18_steps(0x123456) == noise_stepped(0x123456, 18));

}  // namespace voxar::chips::opl2

#include "chips/opl2.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <optional>
#include <utility>

namespace voxar::chips {

namespace {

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

// Register offsets 00-05, 08-0D, 10-15 map to slots 0-17; the others hit no slot and are lost.
constexpr int slot_of_offset(int offset) {
    if (offset >= 22 || (offset & 7) >= 6) return -1;
    return (offset >> 3) * 6 + (offset & 7);
}

// Channel registers: on the die, A9h-ABh and AEh-AFh land on channels 0-2 and 0-1; ACh/ADh none.
constexpr std::array<int8_t, 16> kChannelOfNibble = {0, 1, 2, 3, 4,  5,  6, 7,
                                                     8, 0, 1, 2, -1, -1, 0, 1};

// MULT 0..15 as twice the frequency multiple (0.5, 1, 2, ... 10, 10, 12, 12, 15, 15).
constexpr std::array<uint8_t, 16> kMultipleX2 = {1,  2,  4,  6,  8,  10, 12, 14,
                                                 16, 18, 20, 20, 24, 24, 30, 30};

// Key-scale level base per F-number bits 9..6, in 0.75 dB steps at block 8.
constexpr std::array<uint8_t, 16> kKslBase = {0,  32, 40, 45, 48, 51, 53, 55,
                                              56, 58, 59, 60, 61, 62, 63, 64};

// Per waveform and phase quarter (phase bits 9..8): bit 0 the output passes the gate, bit 1 it
// is negated. Sine; half sine (negative half gated off); abs sine; pulse sine (2nd and 4th
// quarters gated off).
constexpr uint8_t kWaveGateSign[4][4] = {{1, 1, 3, 3}, {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 0, 1, 0}};

// The two ROMs of the operator: a quarter sine as -log2(sin) in 1/256 units and 2^-x as a
// 10-bit mantissa with its implicit leading one. Their contents are these formulas, rounded.
struct Tables {
    std::array<uint16_t, 256> log_sine{};
    std::array<uint16_t, 256> exponent{};
    // The operator's first stage per waveform and 10-bit phase, for the steady samples: bits
    // 11..0 the log-sine (second and fourth quarters mirrored), or 4095 where the waveform gates
    // the output off, which shifts the whole mantissa out; bit 14 the gate, bit 15 the sign.
    std::array<std::array<uint16_t, 1024>, 4> wave{};
    // Envelope step masks (bit 0: the level moves by a quarter step, 1: a half, 2: a whole) per
    // envelope clock (sub-counter, 1 + lowest set counter bit, counter bits 1..0) and rate key.
    std::array<std::array<std::array<std::array<uint8_t, 65>, 4>, 14>, 2> eg_steps{};
};

constexpr int kNoRateKey = 64;  // rate 0: the envelope never steps

// The step rule of the envelope clock for rates 12..15 inside one group of four counter values,
// per rate bits 1..0 (row) and counter bits 1..0 (column).
constexpr bool kStepHigh[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};

uint8_t eg_step_mask(bool subcnt, int shift, int timer_low, int rate_key) {
    if (rate_key == kNoRateKey) return 0;
    const int rate_hi = rate_key >> 2;
    const int ksr = rate_key & 3;
    bool step1 = false, step2 = false, step3 = false;
    if (rate_hi < 12 && subcnt) {
        const int sum = (rate_hi + shift) & 15;
        if (sum == 12) step1 = true;
        if (sum == 13) step1 = ksr & 2;
        if (sum == 14) step1 = ksr & 1;
    }
    const bool stephi = kStepHigh[ksr][timer_low];
    switch (rate_hi) {
        case 12:
            step1 = stephi || subcnt;
            break;
        case 13:
            (stephi ? step2 : step1) = true;
            break;
        case 14:
            (stephi ? step3 : step2) = true;
            break;
        case 15:
            step3 = true;
            break;
        default:
            break;
    }
    return static_cast<uint8_t>((step1 ? 1 : 0) | (step2 ? 2 : 0) | (step3 ? 4 : 0));
}

Tables make_tables() {
    Tables t;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 256; ++i) {
        const double s = std::sin((i + 0.5) * pi / 512.0);
        t.log_sine[i] = static_cast<uint16_t>(std::lround(-std::log2(s) * 256.0));
        const double e = std::exp2((255 - i) / 256.0) - 1.0;
        t.exponent[i] = static_cast<uint16_t>(std::lround(e * 1024.0) + 1024);
    }
    for (int w = 0; w < 4; ++w)
        for (int ph = 0; ph < 1024; ++ph) {
            const int index = (ph & 256) ? ~ph & 255 : ph & 255;
            const int gate_sign = kWaveGateSign[w][ph >> 8];
            const int log_sine = (gate_sign & 1) ? t.log_sine[index] : 4095;
            t.wave[w][ph] = static_cast<uint16_t>(log_sine | (gate_sign << 14));
        }
    for (int sub = 0; sub < 2; ++sub)
        for (int shift = 0; shift < 14; ++shift)
            for (int low = 0; low < 4; ++low)
                for (int key = 0; key <= kNoRateKey; ++key)
                    t.eg_steps[sub][shift][low][key] = eg_step_mask(sub, shift, low, key);
    return t;
}

const Tables& tables() {
    static const Tables t = make_tables();
    return t;
}

constexpr int32_t sign_extend13(uint32_t v) {
    return static_cast<int32_t>((v & 0x1fff) ^ 0x1000) - 0x1000;
}

// Slot cycle at which host writes reach the chip, relative to the output sample frame.
constexpr int kWriteCycle = 5;
// The noise LFSR at the first sample boundary after reset, as the reference renders fix it.
constexpr uint32_t kNoiseAtStart = 0x201;
// A sample is the accumulator latched at the start of slot cycle 17, the second latch after the
// write point: 30 slot cycles past it.
constexpr int kAheadCycle = kSlots - 1;
constexpr int kLookAhead = (kSlots - kWriteCycle) + kAheadCycle;
// From that latch, slot cycles to the next write point.
constexpr int kNextOffset = kSlots - (kLookAhead - kSlots);

enum EgState : uint8_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3 };

constexpr std::array<std::array<uint8_t, 2>, Opl2State::kChannels> kChannelSlots = {
    {{0, 3}, {1, 4}, {2, 5}, {6, 9}, {7, 10}, {8, 11}, {12, 15}, {13, 16}, {14, 17}}};

// The slot's derived parameters from its live registers, its channel's and 08h.
void update_params(Opl2State& s, int slot) {
    const int ch = kSlotChannel[slot];
    const uint8_t r20 = s.reg20_live[slot];
    const uint8_t r40 = s.reg40_live[slot];
    const uint8_t r60 = s.reg60_live[slot];
    const uint8_t r80 = s.reg80_live[slot];
    const uint32_t fnum = s.regA0_live[ch] | ((s.regB0_live[ch] & 3u) << 8);
    const uint32_t block = (s.regB0_live[ch] >> 2) & 7;
    const int ns = (s.reg08 & 0x40) ? (fnum >> 8) & 1 : (fnum >> 9) & 1;
    const int ksr = (r20 & 0x10) ? static_cast<int>(block << 1) | ns : static_cast<int>(block >> 1);
    auto rate_key = [ksr](int rate) {
        if (rate == 0) return static_cast<uint8_t>(kNoRateKey);
        int rate_hi = rate + (ksr >> 2);
        if (rate_hi & 16) rate_hi = 15;
        return static_cast<uint8_t>(rate_hi * 4 + (ksr & 3));
    };
    Opl2State::SlotParams& p = s.params[slot];
    p.rate_key[kAttack] = rate_key(r60 >> 4);
    p.rate_key[kDecay] = rate_key(r60 & 15);
    p.rate_key[kSustain] = rate_key((r20 & 0x20) ? 0 : r80 & 15);  // EGT holds the level
    p.rate_key[kRelease] = rate_key(r80 & 15);
    p.attack_max = p.rate_key[kAttack] != kNoRateKey && (p.rate_key[kAttack] >> 2) == 15;
    p.sustain = static_cast<uint8_t>((r80 >> 4) == 15 ? 31 : r80 >> 4);
    int ksl = static_cast<int>(kKslBase[fnum >> 6]) + 8 * static_cast<int>(block) - 64;
    if (ksl < 0) ksl = 0;
    static constexpr int kKslShift[4] = {31, 1, 2, 0};
    ksl = (ksl << 2) >> kKslShift[r40 >> 6];
    p.ksl_tl = static_cast<uint16_t>(ksl + ((r40 & 0x3f) << 2));
    p.am_mask = (r20 & 0x80) ? 0xffff : 0;
    p.increment = (((fnum << block) >> 1) * kMultipleX2[r20 & 15]) >> 1;
}

void update_channel_params(Opl2State& s, int ch) {
    update_params(s, kChannelSlots[ch][0]);
    update_params(s, kChannelSlots[ch][1]);
}

struct EnvelopeStep {
    bool key_on_edge;      // the key went on from release: attack starts, the phase restarts
    bool silent;           // the slot's output is gated off this cycle
    uint16_t attenuation;  // 9-bit output attenuation (level + KSL + TL + tremolo)
};

// One envelope generator step for `slot`; `steps` are the step masks of this sample's envelope
// clock per rate key, `tremolo` the tremolo attenuation of this sample.
template <int slot>
inline EnvelopeStep envelope_step(Opl2State& s, bool keyon, const uint8_t* steps,
                                  uint16_t tremolo) {
    const Opl2State::SlotParams& p = s.params[slot];
    const int state = s.eg_state[slot];
    const int level = s.eg_level[slot];
    if (!keyon && state == kRelease && level == 0x1ff) {
        // Released to the bottom and still off: nothing moves, and the output is gated off.
        return {false, true, static_cast<uint16_t>((s.test & 0x01) ? 0 : 0x1ff)};
    }
    const int attenuation = p.ksl_tl + (tremolo & p.am_mask);
    const int total = level + (attenuation & 0x1ff);
    uint16_t out = ((attenuation | total) & 0x200) ? 0x1ff : static_cast<uint16_t>(total);
    if (s.test & 0x01) out = 0;

    if (state != kAttack && !(keyon && state == kRelease)) {
        // Decay, sustain or release with no key-on edge, the common case: the level climbs
        // linearly by the step mask (quarter, half and whole steps of 4 are 1, 2 and 4), and a
        // level at the bottom is gated off and held there.
        const bool sl_reached = (level >> 4) == p.sustain;
        const bool silent = (level & 0x1f8) == 0x1f8;
        const bool linear = !silent && (state != kDecay || !sl_reached);
        int next_state = kRelease;
        if (keyon) next_state = (state == kDecay && sl_reached) ? kSustain : state;
        const int mask = steps[p.rate_key[state]];
        s.eg_state[slot] = static_cast<uint8_t>(next_state);
        s.eg_level[slot] =
            static_cast<uint16_t>(((silent ? 0x1ff : level) + (linear ? mask : 0)) & 0x1ff);
        return {false, silent, out};
    }

    const bool dokon = state == kRelease && keyon;
    const int rate_sel = dokon ? kAttack : state;
    const int mask = steps[p.rate_key[rate_sel]];
    const bool maxrate = p.attack_max;  // only read when the attack rate is the one selected

    const bool sl_reached = (level >> 4) == p.sustain;
    const bool zero = level == 0;
    const bool silent = (level & 0x1f8) == 0x1f8;
    int next_state = kRelease;
    if (dokon) {
        next_state = kAttack;
    } else if (keyon) {
        if (state == kAttack)
            next_state = zero ? kDecay : kAttack;
        else if (state == kDecay)
            next_state = sl_reached ? kSustain : kDecay;
        else
            next_state = state;
    }
    const bool linear = !dokon && !silent && ((state & 2) || (state == kDecay && !sl_reached));
    const bool exponential = state == kAttack && keyon && !maxrate && !zero;
    const bool mute = state != kAttack && silent && !dokon;
    const int base = mute ? 0x1ff : ((dokon && maxrate) ? 0 : level);
    int add = 0;
    if (exponential) add = (~level) >> 1;  // negative: the attack closes in geometrically
    if (linear) add |= 4;
    int delta = 0;
    if (mask & 1) delta |= add >> 2;
    if (mask & 2) delta |= add >> 1;
    if (mask & 4) delta |= add;
    s.eg_state[slot] = static_cast<uint8_t>(next_state);
    s.eg_level[slot] = static_cast<uint16_t>((base + delta) & 0x1ff);
    return {dokon, mute, out};
}

// Once-per-sample events that happen at the start of slot cycle i, before its slot is processed.
template <int i>
void sample_events(Opl2State& s, bool rhythm) {
    if (i == 0) {
        s.trem_out = s.trem_value & 0x7f;
        s.csm_keyon = (s.reg08 & 0x80) && s.t1_load;
        if (!s.eg_subcnt) {  // the counter advanced during the previous sample
            s.eg_timer_low = s.eg_timer & 3;
            // 1 + the index of the lowest set bit, when that bit is among bits 0..12.
            const int lowest = std::countr_zero(s.eg_timer);  // 32 when the counter is 0
            s.eg_shift = static_cast<uint8_t>(lowest <= 12 ? lowest + 1 : 0);
        }
        // Bit-serial 18-bit counter: +1 every second sample, carry out of bit 17 wraps round.
        const uint32_t carry_in = (s.eg_timer_carry || s.eg_subcnt) ? 1 : 0;
        s.eg_timer += carry_in;
        s.eg_timer_carry = (s.eg_timer >> 18) != 0;
        s.eg_timer &= 0x3ffff;

        // Tremolo: a 9-bit up/down counter turning at 0 and 105 (of its low 7 bits).
        const bool limit = s.trem_out == 0 || (s.trem_out & 105) == 105;
        if (limit && !s.trem_limit) s.trem_down = !s.trem_down;
        s.trem_limit = limit;
        if (s.trem_step || (s.test & 0x08)) {
            s.trem_value = (s.trem_value + (s.trem_down ? 0x1ff : 1)) & 0x1ff;
        }
        if (s.test & 0x80) {
            s.trem_value = 0;
            s.trem_down = false;
        }
    }
    if (i == 12) s.rhythm_latched = rhythm;
    if (i == 13) {
        const uint32_t p = s.phase[13] >> 9;
        s.hh_bits = static_cast<uint8_t>(((p >> 2) & 1) | (((p >> 3) & 1) << 1) |
                                         (((p >> 7) & 1) << 2) | (((p >> 8) & 1) << 3));
    }
    if (i == 17) {
        s.t1_start = s.timer_control & 0x01;
        s.trem_step = (s.lfo & 63) == 63;
        if (rhythm) {
            const uint32_t p = s.phase[17] >> 9;
            s.tc_bits = static_cast<uint8_t>(((p >> 3) & 1) | (((p >> 5) & 1) << 1));
        }
    }
}

// Stopped, clear and not being started: the timers stay so until the next write, and all a
// slot cycle can still do to them is clear a masked flag.
bool timers_idle(const Opl2State& s) {
    return (s.t1_start_hist | s.t2_start_hist | s.t1_count | s.t2_count | (s.timer_control & 0x03) |
            (s.test & 0x02)) == 0 &&
           !s.t1_start && !s.t1_load && !s.t1_overflow && !s.t2_overflow;
}

void clear_masked_flags(Opl2State& s) {
    if (s.timer_control & 0x40) s.t1_flag = false;
    if (s.timer_control & 0x20) s.t2_flag = false;
}

// Timers 1 and 2: 8-bit up-counters that step in slot cycle 17 every 4 or 16 samples.
template <int i>
void clock_timers(Opl2State& s) {
    {
        const bool last = i == 17;
        const bool t1_step = last && (s.lfo & 3) == 3;
        const bool t2_step = last && (s.lfo & 15) == 15;
        const bool fast = s.test & 0x02;
        uint32_t v1 = s.t1_load ? s.timer1_preset : s.t1_count;
        v1 += (((s.t1_start_hist & 1) && t1_step) || fast) ? 1 : 0;
        const bool t2_reload = s.t2_overflow || (s.t2_start_hist & 3) == 1;
        uint32_t v2 = t2_reload ? s.timer2_preset : s.t2_count;
        v2 += (((s.t2_start_hist & 1) && t2_step) || fast) ? 1 : 0;
        s.t1_overflow = v1 & 0x100;
        s.t2_overflow = v2 & 0x100;
        s.t1_count = (s.t1_start_hist & 1) ? static_cast<uint8_t>(v1) : 0;
        s.t2_count = (s.t2_start_hist & 1) ? static_cast<uint8_t>(v2) : 0;
        s.t1_start_hist = static_cast<uint8_t>(((s.t1_start_hist << 1) | s.t1_start) & 3);
        s.t2_start_hist =
            static_cast<uint8_t>(((s.t2_start_hist << 1) | ((s.timer_control >> 1) & 1)) & 3);
        s.t1_load = s.t1_overflow || (s.t1_start_hist & 3) == 1;
        s.t1_flag = !(s.timer_control & 0x40) && (s.t1_flag || s.t1_overflow);
        s.t2_flag = !(s.timer_control & 0x20) && (s.t2_flag || s.t2_overflow);
    }
}

// The sample counter behind timers, tremolo and vibrato, and the envelope sub-counter: they step
// at the end of slot cycle 17.
void advance_lfo(Opl2State& s) {
    const bool vib_step = s.lfo == 1023 || (s.test & 0x08);
    s.lfo = (s.lfo + 1) & 1023;
    if (vib_step) s.vib_pos = (s.vib_pos + 1) & 7;
    if (s.test & 0x80) {
        s.lfo = 0;
        s.vib_pos = 0;
    }
    s.eg_subcnt = !s.eg_subcnt;
}

// Register data written for slot i and channel i becomes live at the end of their cycle.
template <int i>
void take_written_registers(Opl2State& s) {
    if (s.slot_dirty & (1u << i)) {
        s.reg20_live[i] = s.reg20_written[i];
        s.reg40_live[i] = s.reg40_written[i];
        s.reg60_live[i] = s.reg60_written[i];
        s.reg80_live[i] = s.reg80_written[i];
        s.regE0_live[i] = s.regE0_written[i];
        s.slot_dirty &= ~(1u << i);
        update_params(s, i);
    }
    if constexpr (i < Opl2State::kChannels) {
        if (s.channel_dirty & (1u << i)) {
            s.regA0_live[i] = s.regA0_written[i];
            s.regB0_live[i] = s.regB0_written[i];
            s.regC0_live[i] = s.regC0_written[i];
            s.channel_dirty = static_cast<uint16_t>(s.channel_dirty & ~(1u << i));
            update_channel_params(s, i);
        }
    }
}

// The phase step of a slot with vibrato on: the F-number bent by up to 1/128 (1/64 deep) of
// itself in the vibrato position's pattern.
uint32_t vibrato_increment(uint32_t vib_pos, uint32_t fnum, uint32_t block, uint8_t r20,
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

// The phase the hi-hat (13), snare (16) and cymbal (17) slots use in rhythm mode instead of
// their own: bits of the hi-hat and cymbal phases mixed with the noise bit.
template <int i>
uint32_t rhythm_phase(const Opl2State& s, bool noise) {
    const uint32_t hh2 = s.hh_bits & 1, hh3 = (s.hh_bits >> 1) & 1;
    const uint32_t hh7 = (s.hh_bits >> 2) & 1, hh8 = (s.hh_bits >> 3) & 1;
    const uint32_t tc3 = s.tc_bits & 1, tc5 = (s.tc_bits >> 1) & 1;
    const uint32_t ring = (hh2 ^ hh7) | (tc5 ^ hh3) | (tc5 ^ tc3);
    const uint32_t n = noise ? 1 : 0;
    if (i == 13) return (ring << 9) | ((n ^ ring) ? 0xd0 : 0x34);
    if (i == 16) return (hh8 << 9) | ((n ^ hh8) << 8);
    return (ring << 9) | 0x100;
}

constexpr uint8_t kRhythmKey[6] = {0x10, 0x01, 0x04, 0x10, 0x08, 0x02};  // BDh bit per slot 12+

// The pipeline latches and the counters every slot cycle touches, held apart from the state for
// the length of a run so that they can live in registers (byte stores into the state would
// otherwise force them back to memory after every one).
struct Latches {
    uint32_t eg_out, eg_mute_pipe, op_logsin, op_exp, op_shift, op_mute_pipe, op_sign_pipe, op_mod,
        connect_pipe, fb_pipe0, fb_pipe1, noise;
    int32_t accumulator;

    explicit Latches(const Opl2State& s)
        : eg_out(s.eg_out),
          eg_mute_pipe(s.eg_mute_pipe),
          op_logsin(s.op_logsin),
          op_exp(s.op_exp),
          op_shift(s.op_shift),
          op_mute_pipe(s.op_mute_pipe),
          op_sign_pipe(s.op_sign_pipe),
          op_mod(s.op_mod),
          connect_pipe(s.connect_pipe),
          fb_pipe0(s.fb_pipe[0]),
          fb_pipe1(s.fb_pipe[1]),
          noise(s.noise),
          accumulator(s.accumulator) {}

    void store(Opl2State& s) const {
        s.eg_out = static_cast<uint16_t>(eg_out);
        s.eg_mute_pipe = static_cast<uint8_t>(eg_mute_pipe);
        s.op_logsin = static_cast<uint16_t>(op_logsin);
        s.op_exp = static_cast<uint16_t>(op_exp);
        s.op_shift = static_cast<uint8_t>(op_shift);
        s.op_mute_pipe = static_cast<uint8_t>(op_mute_pipe);
        s.op_sign_pipe = static_cast<uint8_t>(op_sign_pipe);
        s.op_mod = static_cast<uint16_t>(op_mod);
        s.connect_pipe = static_cast<uint8_t>(connect_pipe);
        s.fb_pipe = {static_cast<uint8_t>(fb_pipe0), static_cast<uint8_t>(fb_pipe1)};
        s.noise = noise;
        s.accumulator = accumulator;
    }
};

template <int i>
[[gnu::always_inline]] inline void run_cycle(Opl2State& s, Latches& l, const Tables& tab,
                                             bool timers_run) {
    const bool vibrato_deep = s.regBD & 0x40;
    const bool rhythm = s.regBD & 0x20;

    sample_events<i>(s, rhythm);

    if (timers_run) clock_timers<i>(s);

    // --- envelope generator, slot i ---
    const int ch = kSlotChannel[i];
    const uint8_t r20 = s.reg20_live[i];
    const uint32_t fnum = s.regA0_live[ch] | ((s.regB0_live[ch] & 3u) << 8);
    const uint32_t block = (s.regB0_live[ch] >> 2) & 7;

    bool keyon = (s.regB0_live[ch] & 0x20) || s.csm_keyon;
    if (i >= 12) {
        const bool sel = i == 12 ? rhythm : s.rhythm_latched;
        if (sel && (s.regBD & kRhythmKey[i - 12])) keyon = true;
    }

    const uint8_t* steps = tab.eg_steps[s.eg_subcnt][s.eg_shift][s.eg_timer_low].data();
    const auto tremolo = static_cast<uint16_t>(s.trem_out >> ((s.regBD & 0x80) ? 2 : 4));
    const EnvelopeStep eg = envelope_step<i>(s, keyon, steps, tremolo);
    const bool dokon = eg.key_on_edge;
    const bool mute = eg.silent;
    const uint16_t eg_out_next = eg.attenuation;

    // --- phase generator, slot i ---
    const uint32_t increment = (r20 & 0x40)
                                   ? vibrato_increment(s.vib_pos, fnum, block, r20, vibrato_deep)
                                   : s.params[i].increment;
    const uint32_t old_phase = s.phase[i];
    s.phase[i] = (((dokon || (s.test & 0x04)) ? 0 : old_phase) + increment) & 0x7ffff;
    uint32_t phase = (old_phase >> 9) & 1023;

    const bool noise = (l.noise >> 22) & 1;
    {
        uint32_t bit = ((l.noise >> 22) ^ (l.noise >> 8)) & 1;
        if ((l.noise & 0x7fffff) == 0 || (s.test & 0x80)) bit = 1;
        l.noise = ((l.noise << 1) | bit) & 0x7fffff;
    }

    // --- rhythm: hi-hat, snare and cymbal take their phase from bits of two slots ---
    if (rhythm && (i == 13 || i == 16 || i == 17)) phase = rhythm_phase<i>(s, noise);

    // --- operator: log-sine of slot i, exponent of slot i-1, output of slot i-2 ---
    const uint32_t ph = phase + l.op_mod;
    const bool negative = ph & 512;
    const bool mirrored = ph & 256;
    uint32_t index = ph & 255;
    if (mirrored) index ^= 255;
    const uint16_t log_sine = tab.log_sine[index];

    uint32_t att = l.op_logsin + (static_cast<uint32_t>(l.eg_out) << 3);
    if (att & 4096) att = 4095;
    const uint16_t exponent = tab.exponent[att & 255];

    uint32_t value =
        (l.op_mute_pipe & 2) ? (static_cast<uint32_t>(l.op_exp) << 1) >> l.op_shift : 0;
    if (l.op_sign_pipe & 2) value ^= 8191;

    const int wf = s.regE0_live[i] & 3;
    const bool sign_wf = negative && wf == 0;
    const bool gate_wf = !((wf == 1 && negative) || (wf == 3 && mirrored));

    const int out_slot = (i + kSlots - 2) % kSlots;  // whose output this cycle carries
    const bool carrier_out = is_carrier(out_slot);
    const bool mod_out = !carrier_out && !(rhythm && (out_slot == 13 || out_slot == 14));
    const bool fb_cycle = carrier_out && !(rhythm && (i == 12 || i == 13));
    uint32_t mod = 0;
    if (mod_out && !(l.connect_pipe & 2)) mod |= value & 1023;
    if (fb_cycle && l.fb_pipe1) {
        const int fch = kSlotChannel[(i + 1) % kSlots];
        const int32_t sum = sign_extend13(s.fb_last[fch]) + sign_extend13(s.fb_prev[fch]);
        mod |= static_cast<uint32_t>(sum >> (9 - l.fb_pipe1)) & 1023;
    }
    if (mod_out) {
        const int mch = kSlotChannel[out_slot];
        s.fb_prev[mch] = s.fb_last[mch];
        s.fb_last[mch] = static_cast<uint16_t>(value & 0x1fff);
    }

    // --- accumulator ---
    {
        const bool to_output = ((l.connect_pipe & 2) || carrier_out ||
                                (rhythm && (out_slot == 13 || out_slot == 14))) &&
                               !(rhythm && out_slot == 12);
        int32_t add_out = 0;
        if (!(l.eg_mute_pipe & 2) && to_output) {
            add_out = sign_extend13(value);
            if (rhythm && out_slot >= 12) add_out *= 2;
        }
        l.accumulator = ((i == 17 ? 0 : l.accumulator) + add_out) & 0x3ffff;
    }

    // --- latches for the next cycle ---
    l.op_logsin = log_sine;
    l.op_shift = (att >> 8) & 15;
    l.op_exp = exponent;
    l.op_mute_pipe = (l.op_mute_pipe << 1) | (gate_wf ? 1 : 0);
    l.op_sign_pipe = (l.op_sign_pipe << 1) | (sign_wf ? 1 : 0);
    l.op_mod = mod & 1023;
    l.eg_out = eg_out_next;
    l.eg_mute_pipe = (l.eg_mute_pipe << 1) | (mute ? 1 : 0);
    l.connect_pipe = (l.connect_pipe << 1) | (s.regC0_live[ch] & 1u);
    l.fb_pipe1 = l.fb_pipe0;
    l.fb_pipe0 = (s.regC0_live[kSlotChannel[(i + 3) % kSlots]] >> 1) & 7;

    if (i == 17) advance_lfo(s);
    take_written_registers<i>(s);
}

// Slot cycles from `first` on. No write lands inside a run, so what only a write changes holds.
template <int first, int... offset>
void run_cycles(Opl2State& s, const Tables& tab, std::integer_sequence<int, offset...>) {
    const bool timers_run = !timers_idle(s);
    if (!timers_run) clear_masked_flags(s);
    Latches l(s);
    (run_cycle<(first + offset) % kSlots>(s, l, tab, timers_run), ...);
    l.store(s);
}

// --- One whole sample in the steady state ---
// While no register waits for its hand-over, the test register and the timers are clear and CSM
// is not keying, nothing changes inside a sample but what the slots themselves compute. Then the
// three pipeline stages of each slot (envelope, phase and log-sine; exponent; output) can run
// back to back for that slot instead of spread over three slot cycles: the same arithmetic on the
// same inputs, with the per-cycle bookkeeping gone. The run goes from the write point (slot
// cycle 5) to the next, like the slot cycles it replaces, and leaves the latches as they would be
// there: slots 3 and 4 of the next sample are still in the pipe.

bool steady(const Opl2State& s) {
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

// A steady sample in which no slot can sound or move its envelope: every slot released to the
// bottom with its key off (a slot in attack, even a silent one, is not idle: it leaves -1 in the
// output), and slots 3 and 4, whose output falls in this sample, gated off in the last one. Only
// the counters and the phases move, and the modulators' feedback history, which holds the sign
// of their gated output (0 or -1).
bool all_slots_idle(const Opl2State& s) {
    for (int ch = 0; ch < Opl2State::kChannels; ++ch)
        if (s.regB0_live[ch] & 0x20) return false;
    if ((s.regBD & 0x20) && (s.regBD & 0x1f)) return false;
    if ((s.eg_mute_pipe & 3) != 3) return false;
    static constexpr std::array<uint8_t, kSlots> kAllReleased = [] {
        std::array<uint8_t, kSlots> a{};
        a.fill(kRelease);
        return a;
    }();
    static constexpr std::array<uint16_t, kSlots> kAllAtBottom = [] {
        std::array<uint16_t, kSlots> a{};
        a.fill(0x1ff);
        return a;
    }();
    // Equality-only compares of fixed size: a few wide loads, not 36 branches.
    return std::memcmp(s.eg_state.data(), kAllReleased.data(), sizeof kAllReleased) == 0 &&
           std::memcmp(s.eg_level.data(), kAllAtBottom.data(), sizeof kAllAtBottom) == 0;
}

// --- The steady samples of one generate call, stage by stage ---
// No write reaches the chip inside a generate call, and once a sample is steady no register
// waits for its hand-over: from then on the registers hold for the rest of the call. What the
// slots read from them is gathered once into a plan, slot by slot in parallel arrays, and each
// steady sample runs in stages over all slots: the 18 envelope steps (independent of each other),
// the 18 phase steps, then the operators channel by channel (a carrier takes its modulator's
// output of the same sample).

// A run goes from slot cycle 5 of one chip sample to slot cycle 5 of the next: slots 5-17 of the
// first (envelope clock, tremolo and vibrato of that sample) and slots 0-4 of the second.
constexpr int kRunSplit = kWriteCycle;

// The 18 envelope generators side by side in 16-bit lanes: three SSE2 registers of eight, the
// last six lanes padding that nothing reads.
using Lanes = int16_t __attribute__((vector_size(16)));
constexpr int kLaneGroups = 3;
constexpr int kLanes = 8 * kLaneGroups;

struct SteadyPlan {
    bool rhythm = false;
    bool any_keyon = false;      // a key or drum bit is on: no sample of the call can be idle
    uint32_t tremolo_shift = 4;  // BDh bit 7: 4.8 dB deep (shift 2) or 1.2 dB (shift 4)
    std::array<uint8_t, kSlots> keyon{};  // the slot's key, or its drum bit in rhythm mode
    std::array<uint8_t, kSlots> sustain{}, attack_max{};
    std::array<std::array<uint8_t, 4>, kSlots> rate_key{};
    std::array<uint16_t, kSlots> ksl_tl{}, am_mask{};
    std::array<const uint16_t*, kSlots> wave{};  // the slot's waveform in Tables::wave
    std::array<uint8_t, kChannels> connect{}, feedback{};
    uint8_t connect_pipe = 0;          // the connection bits the pipe holds at every run's end
    std::array<uint8_t, 2> fb_pipe{};  // the feedback levels read in slot cycles 3 and 4
    // Phase steps per vibrato position, worked out the first time a position is needed.
    std::array<std::array<uint32_t, kSlots>, 8> increment{};
    uint32_t increment_ready = 0;  // bit per vibrato position
    // The envelope's inputs in 16-bit lanes (keyon -1 or 0).
    std::array<Lanes, kLaneGroups> keyon_lanes{}, ksl_tl_lanes{}, am_lanes{}, sustain_lanes{};
};

// The slots the pipe registers hold at the end of every run, from bit 7 to bit 0.
constexpr std::array<int, 8> kPipeSlots = {15, 16, 17, 0, 1, 2, 3, 4};

SteadyPlan make_steady_plan(const Opl2State& s, const Tables& tab) {
    SteadyPlan p;
    p.rhythm = s.regBD & 0x20;
    p.tremolo_shift = (s.regBD & 0x80) ? 2 : 4;
    for (int j = 0; j < kSlots; ++j) {
        const int ch = kSlotChannel[j];
        bool keyon = s.regB0_live[ch] & 0x20;
        if (p.rhythm && j >= 12 && (s.regBD & kRhythmKey[j - 12])) keyon = true;
        const Opl2State::SlotParams& sp = s.params[j];
        p.keyon[j] = keyon ? 1 : 0;
        p.any_keyon |= keyon;
        p.sustain[j] = sp.sustain;
        p.attack_max[j] = sp.attack_max ? 1 : 0;
        p.rate_key[j] = sp.rate_key;
        p.ksl_tl[j] = sp.ksl_tl;
        p.am_mask[j] = sp.am_mask;
        p.wave[j] = tab.wave[s.regE0_live[j] & 3].data();
        p.keyon_lanes[j / 8][j % 8] = static_cast<int16_t>(keyon ? -1 : 0);
        p.ksl_tl_lanes[j / 8][j % 8] = static_cast<int16_t>(sp.ksl_tl);
        p.am_lanes[j / 8][j % 8] = static_cast<int16_t>(sp.am_mask);
        p.sustain_lanes[j / 8][j % 8] = sp.sustain;
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        p.connect[ch] = s.regC0_live[ch] & 1;
        p.feedback[ch] = (s.regC0_live[ch] >> 1) & 7;
    }
    for (const int j : kPipeSlots)
        p.connect_pipe = static_cast<uint8_t>((p.connect_pipe << 1) | p.connect[kSlotChannel[j]]);
    p.fb_pipe = {p.feedback[kSlotChannel[7]], p.feedback[kSlotChannel[6]]};
    return p;
}

[[gnu::noinline]] void fill_increments(SteadyPlan& p, const Opl2State& s, int vib_pos) {
    std::array<uint32_t, kSlots>& row = p.increment[vib_pos];
    {
        for (int j = 0; j < kSlots; ++j) {
            const int ch = kSlotChannel[j];
            const uint8_t r20 = s.reg20_live[j];
            const uint32_t fnum = s.regA0_live[ch] | ((s.regB0_live[ch] & 3u) << 8);
            const uint32_t block = (s.regB0_live[ch] >> 2) & 7;
            row[j] = (r20 & 0x40) ? vibrato_increment(static_cast<uint32_t>(vib_pos), fnum, block,
                                                      r20, s.regBD & 0x40)
                                  : s.params[j].increment;
        }
        p.increment_ready |= 1u << vib_pos;
    }
}

inline const uint32_t* steady_increments(SteadyPlan& p, const Opl2State& s, int vib_pos) {
    if (!(p.increment_ready & (1u << vib_pos))) [[unlikely]]
        fill_increments(p, s, vib_pos);
    return p.increment[vib_pos].data();
}

// What the envelope stage hands to the operators, per slot.
struct SteadyEnvelopes {
    alignas(16) std::array<int16_t, kLanes> attenuation;  // 9 bits
    uint32_t silent = 0;                                  // bit per slot: gated off
    uint32_t key_on_edges = 0;  // bit per slot: attack starts, the phase restarts
};

struct AttackStep {
    int state, level;
    bool mute, key_on_edge;
};

// The envelope step of a slot in attack, or whose key goes on from release: the general rule
// of envelope_step, test bits clear.
AttackStep steady_attack_step(int state, int level, bool keyon, bool maxrate, int mask) {
    const bool dokon = state == kRelease && keyon;
    const bool zero = level == 0;
    const bool silent = (level & 0x1f8) == 0x1f8;
    int next_state = kRelease;
    if (dokon)
        next_state = kAttack;
    else if (keyon)
        next_state = zero ? kDecay : kAttack;
    const bool exponential = state == kAttack && keyon && !maxrate && !zero;
    const bool mute = state != kAttack && silent && !dokon;
    const int base = mute ? 0x1ff : ((dokon && maxrate) ? 0 : level);
    const int add = exponential ? (~level) >> 1 : 0;  // negative: the attack closes in
    int delta = 0;
    if (mask & 1) delta |= add >> 2;
    if (mask & 2) delta |= add >> 1;
    if (mask & 4) delta |= add;
    return {next_state, (base + delta) & 0x1ff, mute, dokon};
}

// A bit per slot from lanes that are -1 or 0.
uint32_t lane_bits(const std::array<Lanes, kLaneGroups>& v) {
#if defined(__SSE2__)
    // Packing two registers of 16-bit lanes into bytes keeps -1 and 0; the byte signs give a bit
    // per lane.
    const auto low = _mm_packs_epi16(std::bit_cast<__m128i>(v[0]), std::bit_cast<__m128i>(v[1]));
    const auto high = _mm_packs_epi16(std::bit_cast<__m128i>(v[2]), _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_movemask_epi8(low)) |
           (static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16);
#else
    uint32_t bits = 0;
    for (int j = 0; j < kSlots; ++j)
        bits |= (v[j / 8][j % 8] ? 1u : 0u) << j;
    return bits;
#endif
}

using LaneBytes = uint8_t __attribute__((vector_size(8)));

// Slots in lane group g: 8, 8 and 2.
constexpr size_t lanes_used(int g) {
    return g < kLaneGroups - 1 ? 8 : kSlots - 8 * (kLaneGroups - 1);
}

template <typename T>
Lanes load_lanes(const T* from) {
    Lanes v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// The envelope steps of all slots: slots 5-17 with this sample's step masks and tremolo, 0-4
// with the next sample's. Decay, sustain and release, the common case, run in lanes; a slot in
// attack or whose key goes on from release is worked out on its own afterwards.
inline void steady_envelopes(Opl2State& s, const SteadyPlan& p, const uint8_t* steps_a,
                             const uint8_t* steps_b, int16_t tremolo_a, int16_t tremolo_b,
                             SteadyEnvelopes& e) {
    alignas(16) std::array<int16_t, kLanes> mask{};
#pragma GCC unroll 18
    for (int j = 0; j < kSlots; ++j)
        mask[j] = (j < kRunSplit ? steps_b : steps_a)[p.rate_key[j][s.eg_state[j]]];

    constexpr int16_t attack = kAttack, decay = kDecay, sustain = kSustain, release = kRelease;
    std::array<Lanes, kLaneGroups> state, level, next_state, next_level, special, silent;
#pragma GCC unroll 3
    for (int g = 0; g < kLaneGroups; ++g) {
        const size_t lanes = lanes_used(g);
        LaneBytes st{};
        std::memcpy(&st, &s.eg_state[8 * g], lanes);
        state[g] = __builtin_convertvector(st, Lanes);
        level[g] = Lanes{};
        std::memcpy(&level[g], &s.eg_level[8 * g], 2 * lanes);

        const Lanes lv = level[g];
        const Lanes mk = load_lanes(&mask[8 * g]);
        const Lanes keyon = p.keyon_lanes[g];
        Lanes tremolo = Lanes{} + tremolo_a;
        if (g == 0)
            tremolo = Lanes{0, 1, 2, 3, 4, 5, 6, 7} < kRunSplit ? Lanes{} + tremolo_b : tremolo;
        // Output attenuation: level plus KSL, TL and tremolo, held at the bottom past 9 bits.
        const Lanes attenuation = p.ksl_tl_lanes[g] + (tremolo & p.am_lanes[g]);
        const Lanes total = lv + (attenuation & 0x1ff);
        const Lanes out = ((attenuation | total) & 0x200) != 0 ? Lanes{} + 0x1ff : total;
        std::memcpy(&e.attenuation[8 * g], &out, sizeof out);
        special[g] = (state[g] == attack) | (keyon & (state[g] == release));
        // The level climbs by the step mask (quarter, half and whole steps of 4 are 1, 2 and 4);
        // a decay that has reached the sustain level turns to sustain without a step; a level
        // at the bottom is gated off and held there.
        const Lanes hold = (state[g] == decay) & ((lv >> 4) == p.sustain_lanes[g]);
        silent[g] = lv >= 0x1f8;
        const Lanes held_state = hold ? Lanes{} + sustain : state[g];
        next_state[g] = keyon ? held_state : Lanes{} + release;
        next_level[g] = silent[g] ? Lanes{} + 0x1ff : lv + (mk & ~hold);
    }
    e.silent = lane_bits(silent);
    e.key_on_edges = 0;
    for (uint32_t todo = lane_bits(special) & ((1u << kSlots) - 1); todo != 0; todo &= todo - 1) {
        const int j = std::countr_zero(todo);
        const int attack_mask = (j < kRunSplit ? steps_b : steps_a)[p.rate_key[j][kAttack]];
        const AttackStep a = steady_attack_step(state[j / 8][j % 8], level[j / 8][j % 8],
                                                p.keyon[j], p.attack_max[j], attack_mask);
        next_state[j / 8][j % 8] = static_cast<int16_t>(a.state);
        next_level[j / 8][j % 8] = static_cast<int16_t>(a.level);
        e.silent = (e.silent & ~(1u << j)) | ((a.mute ? 1u : 0u) << j);
        e.key_on_edges |= (a.key_on_edge ? 1u : 0u) << j;
    }
#pragma GCC unroll 3
    for (int g = 0; g < kLaneGroups; ++g) {
        const size_t lanes = lanes_used(g);
        const auto st = __builtin_convertvector(next_state[g], LaneBytes);
        std::memcpy(&s.eg_state[8 * g], &st, lanes);
        std::memcpy(&s.eg_level[8 * g], &next_level[g], 2 * lanes);
    }
}

// The phase steps of all slots; `phase_in` gets the operator's 10-bit phase input. A slot whose
// attack starts restarts its phase from 0.
inline void steady_phases(Opl2State& s, const uint32_t* increment, uint32_t key_on_edges,
                          std::array<uint32_t, kSlots>& phase_in) {
    for (int j = 0; j < kSlots; ++j) {
        const uint32_t old_phase = s.phase[j];
        phase_in[j] = (old_phase >> 9) & 1023;
        s.phase[j] = (old_phase + increment[j]) & 0x7ffff;
    }
    for (; key_on_edges != 0; key_on_edges &= key_on_edges - 1) {
        const int j = std::countr_zero(key_on_edges);
        s.phase[j] = increment[j] & 0x7ffff;
    }
}

// One slot's operator from its phase input (phase plus modulation) to the output, a 13-bit
// one's-complement value returned sign-extended; `gate_sign` gets the waveform's gate (bit 0)
// and sign (bit 1).
inline int32_t steady_operator(const Tables& tab, const uint16_t* wave, uint32_t ph,
                               uint32_t attenuation, uint32_t& gate_sign) {
    const uint32_t entry = wave[ph & 1023];
    gate_sign = entry >> 14;
    // Log-sine plus attenuation, at most 8183: a shift of 12 or more leaves nothing of the
    // 11-bit mantissa, as the die's clamp to 4095 (shift 15) does.
    const uint32_t att = (entry & 4095) + (attenuation << 3);
    const uint32_t magnitude = (static_cast<uint32_t>(tab.exponent[att & 255]) << 1) >> (att >> 8);
    return static_cast<int32_t>(magnitude) ^ -static_cast<int32_t>(entry >> 15);  // all bits
                                                                                  // inverted
}

// The sums and pipe bits one steady run collects.
struct SteadySums {
    int32_t now = 0;   // the sample latched at slot cycle 17
    int32_t next = 0;  // the one begun there
    std::array<uint32_t, kSlots> gate_sign{};
};

// The output into the sum it falls in: slots 5-14 before the latch at slot cycle 17, the
// others after it (slots 3 and 4 reach it in the next run).
template <int j>
inline void steady_output(SteadySums& sums, bool rhythm, int32_t value) {
    const int32_t add = value * ((rhythm && j >= 12) ? 2 : 1);
    if constexpr (j >= 5 && j <= 14)
        sums.now += add;
    else
        sums.next += add;
}

// Modulator slot m: its own feedback as the phase input; its output goes to the carrier, and
// to the sum in additive connection. Returns the carrier's phase modulation.
template <int m, bool rhythm>
inline uint32_t steady_modulator(Opl2State& s, const SteadyPlan& p, const Tables& tab,
                                 const SteadyEnvelopes& e,
                                 const std::array<uint32_t, kSlots>& phase_in, SteadySums& sums) {
    constexpr int ch = kSlotChannel[m];
    // In rhythm mode the hi-hat (13) and tom (14) take no feedback and count twice; the bass
    // drum's modulator (12) only modulates.
    constexpr bool drum = rhythm && (m == 13 || m == 14);
    uint32_t mod = 0;
    if constexpr (!drum) {
        // Slots 6 and 7 read their feedback level in slot cycles 3 and 4, before this run.
        const uint32_t fb = m == 6 ? s.fb_pipe[1] : m == 7 ? s.fb_pipe[0] : p.feedback[ch];
        if (fb) {
            const int32_t sum = sign_extend13(s.fb_last[ch]) + sign_extend13(s.fb_prev[ch]);
            mod = static_cast<uint32_t>(sum >> (9 - fb)) & 1023;
        }
    }
    const int32_t value =
        steady_operator(tab, p.wave[m], phase_in[m] + mod, e.attenuation[m], sums.gate_sign[m]);
    const bool connect = p.connect[ch];
    if constexpr (!drum) {
        s.fb_prev[ch] = s.fb_last[ch];
        s.fb_last[ch] = static_cast<uint16_t>(value & 0x1fff);
    }
    if (!((e.silent >> m) & 1) && (connect || drum) && !(rhythm && m == 12))
        steady_output<m>(sums, rhythm, value);
    return (connect || drum) ? 0 : static_cast<uint32_t>(value) & 1023;
}

// Carrier slot k with its phase modulation; a gated-off carrier adds nothing.
template <int k, bool rhythm>
inline void steady_carrier(const SteadyPlan& p, const Tables& tab, const SteadyEnvelopes& e,
                           const std::array<uint32_t, kSlots>& phase_in, uint32_t mod,
                           SteadySums& sums) {
    const uint32_t ph = phase_in[k] + mod;
    if ((e.silent >> k) & 1) {
        // Only the pipe registers still see slots 15-17 after the run.
        if constexpr (k >= 15) sums.gate_sign[k] = p.wave[k][ph & 1023] >> 14;
        return;
    }
    steady_output<k>(sums, rhythm,
                     steady_operator(tab, p.wave[k], ph, e.attenuation[k], sums.gate_sign[k]));
}

// The output stage of slots 3 and 4, whose earlier stages the previous run left in the latches.
inline int32_t steady_pipe_tail(const Opl2State& s, const Tables& tab) {
    int32_t sum = 0;
    // Slot 3 (channel 0 carrier): output at slot cycle 5.
    uint32_t value =
        (s.op_mute_pipe & 2) ? (static_cast<uint32_t>(s.op_exp) << 1) >> s.op_shift : 0;
    if (s.op_sign_pipe & 2) value ^= 8191;
    if (!(s.eg_mute_pipe & 2)) sum += sign_extend13(value);
    // Slot 4 (channel 1 carrier): exponent at cycle 5, output at cycle 6.
    uint32_t att = s.op_logsin + (static_cast<uint32_t>(s.eg_out) << 3);
    if (att & 4096) att = 4095;
    value = (s.op_mute_pipe & 1)
                ? (static_cast<uint32_t>(tab.exponent[att & 255]) << 1) >> ((att >> 8) & 15)
                : 0;
    if (s.op_sign_pipe & 1) value ^= 8191;
    if (!(s.eg_mute_pipe & 1)) sum += sign_extend13(value);
    return sum;
}

// The once-per-sample events of a run (slot cycles 12, 13, 17 and 0) ahead of the slots: they
// read only the phases of slots 13 and 17 before those slots step, and the counters.
inline void steady_events(Opl2State& s, bool rhythm) {
    sample_events<12>(s, rhythm);
    sample_events<13>(s, rhythm);
    sample_events<17>(s, rhythm);
    advance_lfo(s);
    sample_events<0>(s, rhythm);
}

// One steady sample from the write point to the next; returns the accumulator as latched for
// the DAC on the way (at slot cycle 17). In an idle sample (see all_slots_idle) no envelope
// moves and every slot is gated off: only the counters, the phases and the modulators' feedback
// history (the sign of their gated output) change.
template <bool rhythm, bool idle>
int32_t run_planned_sample(Opl2State& s, SteadyPlan& p, const Tables& tab) {
    // This sample's envelope clock, tremolo and vibrato for slots 5-17, the next one's for 0-4.
    const uint8_t* steps_a = tab.eg_steps[s.eg_subcnt][s.eg_shift][s.eg_timer_low].data();
    const auto tremolo_a = static_cast<int16_t>(s.trem_out >> p.tremolo_shift);
    const uint32_t* increment_a = steady_increments(p, s, s.vib_pos);
    const uint8_t tc_bits_before = s.tc_bits;  // what slots 13 and 16 see
    const uint32_t noise = s.noise & 0x7fffff;
    steady_events(s, rhythm);
    const uint8_t* steps_b = tab.eg_steps[s.eg_subcnt][s.eg_shift][s.eg_timer_low].data();
    const auto tremolo_b = static_cast<int16_t>(s.trem_out >> p.tremolo_shift);
    const uint32_t* increment_b = steady_increments(p, s, s.vib_pos);

    SteadyEnvelopes e;
    if constexpr (idle) {
        e.attenuation.fill(0x1ff);
        e.silent = (1u << kSlots) - 1;
        e.key_on_edges = 0;
    } else {
        steady_envelopes(s, p, steps_a, steps_b, tremolo_a, tremolo_b, e);
    }
    std::array<uint32_t, kSlots> phase_in;
    std::array<uint32_t, kSlots> increment;
    const uint32_t* increments = increment_a;
    if (increment_b != increment_a) {  // the vibrato position stepped between slots 17 and 0
        std::memcpy(increment.data(), increment_a, sizeof increment);
        std::memcpy(increment.data(), increment_b, kRunSplit * sizeof increment[0]);
        increments = increment.data();
    }
    steady_phases(s, increments, e.key_on_edges, phase_in);
    if constexpr (rhythm) {
        // Hi-hat, snare and cymbal: phase bits of two slots mixed with the noise bit of their
        // slot cycle (bit 22 after the steps since cycle 5).
        const auto noise_at = [noise](int j) {
            return ((noise >> (22 - (j - kWriteCycle))) & 1) != 0;
        };
        const uint8_t tc_now = s.tc_bits;
        s.tc_bits = tc_bits_before;
        phase_in[13] = rhythm_phase<13>(s, noise_at(13));
        phase_in[16] = rhythm_phase<16>(s, noise_at(16));
        s.tc_bits = tc_now;
        phase_in[17] = rhythm_phase<17>(s, noise_at(17));
    }

    SteadySums sums;
    sums.now = s.accumulator;
    if constexpr (!idle) sums.now += steady_pipe_tail(s, tab);  // idle: both gated off
    // Channel 2's carrier takes the modulator output of the previous run.
    steady_carrier<5, rhythm>(p, tab, e, phase_in, s.op_mod, sums);
    steady_carrier<9, rhythm>(p, tab, e, phase_in,
                              steady_modulator<6, rhythm>(s, p, tab, e, phase_in, sums), sums);
    steady_carrier<10, rhythm>(p, tab, e, phase_in,
                               steady_modulator<7, rhythm>(s, p, tab, e, phase_in, sums), sums);
    steady_carrier<11, rhythm>(p, tab, e, phase_in,
                               steady_modulator<8, rhythm>(s, p, tab, e, phase_in, sums), sums);
    steady_carrier<15, rhythm>(p, tab, e, phase_in,
                               steady_modulator<12, rhythm>(s, p, tab, e, phase_in, sums), sums);
    steady_carrier<16, rhythm>(p, tab, e, phase_in,
                               steady_modulator<13, rhythm>(s, p, tab, e, phase_in, sums), sums);
    steady_carrier<17, rhythm>(p, tab, e, phase_in,
                               steady_modulator<14, rhythm>(s, p, tab, e, phase_in, sums), sums);
    // Slots 0-4 of the next sample: channels 0 and 1 leave their carriers in the pipe, channel 2
    // its modulator output for slot 5.
    const uint32_t mod3 = steady_modulator<0, rhythm>(s, p, tab, e, phase_in, sums);
    const uint32_t mod4 = steady_modulator<1, rhythm>(s, p, tab, e, phase_in, sums);
    s.op_mod = static_cast<uint16_t>(steady_modulator<2, rhythm>(s, p, tab, e, phase_in, sums));
    // Slot 3: log-sine and exponent now, output in the next run; slot 4: log-sine only.
    {
        const uint32_t ph = phase_in[3] + mod3;
        const uint32_t index = (ph & 256) ? ~ph & 255 : ph & 255;
        sums.gate_sign[3] = p.wave[3][ph & 1023] >> 14;
        uint32_t att = tab.log_sine[index] + (static_cast<uint32_t>(e.attenuation[3]) << 3);
        if (att & 4096) att = 4095;
        s.op_exp = tab.exponent[att & 255];
        s.op_shift = static_cast<uint8_t>((att >> 8) & 15);
    }
    {
        const uint32_t ph = phase_in[4] + mod4;
        const uint32_t index = (ph & 256) ? ~ph & 255 : ph & 255;
        sums.gate_sign[4] = p.wave[4][ph & 1023] >> 14;
        s.op_logsin = tab.log_sine[index];
        s.eg_out = e.attenuation[4];
    }

    // The pipe registers as the run leaves them: slots 15, 16, 17, 0, 1, 2, 3, 4 (bit 7 to 0).
    uint32_t gate = 0, sign = 0, mute = 0;
#pragma GCC unroll 8
    for (const int j : kPipeSlots) {
        gate = (gate << 1) | (sums.gate_sign[j] & 1);
        sign = (sign << 1) | (sums.gate_sign[j] >> 1);
        mute = (mute << 1) | ((e.silent >> j) & 1);
    }
    s.op_mute_pipe = static_cast<uint8_t>(gate);
    s.op_sign_pipe = static_cast<uint8_t>(sign);
    s.eg_mute_pipe = static_cast<uint8_t>(mute);
    s.connect_pipe = p.connect_pipe;
    s.fb_pipe = p.fb_pipe;
    s.noise = noise_after_18_steps(noise);
    s.accumulator = sums.next & 0x3ffff;
    return sums.now & 0x3ffff;
}

// One sample from the write point to the next by whichever path applies. `plan` is made at the
// first steady sample of a generate call and holds for the rest of it.
int32_t run_sample(Opl2State& s, const Tables& tab, std::optional<SteadyPlan>& plan) {
    if (plan || steady(s)) {
        if (!plan) {
            plan.emplace(make_steady_plan(s, tab));
            // With the timers stopped no flag can be set again until the next write.
            clear_masked_flags(s);
        }
        const bool rhythm = plan->rhythm;
        if (!plan->any_keyon && all_slots_idle(s))
            return rhythm ? run_planned_sample<true, true>(s, *plan, tab)
                          : run_planned_sample<false, true>(s, *plan, tab);
        return rhythm ? run_planned_sample<true, false>(s, *plan, tab)
                      : run_planned_sample<false, false>(s, *plan, tab);
    }
    run_cycles<kWriteCycle>(s, tab, std::make_integer_sequence<int, kAheadCycle - kWriteCycle>{});
    const int32_t latched = s.accumulator;
    run_cycles<kAheadCycle>(s, tab, std::make_integer_sequence<int, kNextOffset>{});
    return latched;
}

}  // namespace

Opl2::Opl2() {
    reset();
}

void Opl2::reset() {
    current_ = 0;
    next_ = 1;
    ahead_ = 2;
    Opl2State& now = state_at_write();
    now = Opl2State{};
    now.eg_state.fill(kRelease);
    now.eg_level.fill(0x1ff);
    now.eg_mute_pipe = 0xff;
    // The die leaves its LFO and noise counters as they were; the reference renders define them,
    // and this start state reproduces those renders: the envelope sub-counter set, the chip run
    // for one sample and up to slot cycle 5, where host writes land, and a fixed noise word.
    now.eg_subcnt = true;
    for (int slot = 0; slot < kSlots; ++slot)
        update_params(now, slot);
    run_cycles<0>(now, tables(), std::make_integer_sequence<int, kSlots + kWriteCycle>{});
    now.noise = kNoiseAtStart;
    ahead_valid_ = false;
    (void)tables();
}

void Opl2::write(uint8_t reg, uint8_t value) {
    ahead_valid_ = false;  // the copy that ran ahead did not see this write
    Opl2State& s = state_at_write();
    switch (reg) {
        case 0x01:
            s.test = value;
            return;
        case 0x02:
            s.timer1_preset = value;
            return;
        case 0x03:
            s.timer2_preset = value;
            return;
        case 0x04:
            if (value & 0x80) {
                s.t1_flag = false;
                s.t2_flag = false;
            } else {
                s.timer_control = value & 0x7f;
            }
            return;
        case 0x08:
            s.reg08 = value;
            for (int slot = 0; slot < kSlots; ++slot)
                update_params(s, slot);  // note select feeds the key scaling of every slot
            return;
        case 0xbd:
            s.regBD = value;
            return;
        default:
            break;
    }
    const int high = reg & 0xf0;
    if (high == 0xa0 || high == 0xb0 || high == 0xc0) {
        const int ch = kChannelOfNibble[reg & 0x0f];
        if (ch < 0) return;
        if (high == 0xa0) s.regA0_written[ch] = value;
        if (high == 0xb0) s.regB0_written[ch] = value;
        if (high == 0xc0) s.regC0_written[ch] = value;
        s.channel_dirty = static_cast<uint16_t>(s.channel_dirty | (1u << ch));
        return;
    }
    const int slot = slot_of_offset(reg & 0x1f);
    if (reg < 0x20 || high == 0xd0 || slot < 0) return;
    switch (reg & 0xe0) {
        case 0x20:
            s.reg20_written[slot] = value;
            break;
        case 0x40:
            s.reg40_written[slot] = value;
            break;
        case 0x60:
            s.reg60_written[slot] = value;
            break;
        case 0x80:
            s.reg80_written[slot] = value;
            break;
        default:
            if (!(s.test & 0x20)) return;  // waveform select disabled: the die drops the write
            s.regE0_written[slot] = value;
            break;
    }
    s.slot_dirty |= 1u << slot;
}

uint8_t Opl2::read_status() const {
    // Bits 4..0 are not driven by the chip; OPL2 boards commonly read them as 06h.
    uint8_t status = 0x06;
    const Opl2State& s = state();
    if (s.t1_flag) status |= 0x40;
    if (s.t2_flag) status |= 0x20;
    if (s.t1_flag || s.t2_flag) status |= 0x80;
    return status;
}

void Opl2::generate(std::span<int16_t> out) {
    // The reference renders show a sample 48 slot cycles after the write point that precedes it
    // (the die's pipeline latency, taken out so that a key-on shows in the same sample as in a
    // plain emulator). So each sample is read from a copy of the chip two samples ahead, run
    // without the writes still to come. Writes only come between calls, so the states at the two
    // write points behind it are only needed as of the end of this call: they are copied from
    // the one ahead as it passes them, in the last two samples.
    const Tables& tab = tables();
    std::optional<SteadyPlan> plan;
    const size_t n = out.size();
    for (size_t k = 0; k < n; ++k) {
        if (!ahead_valid_) {
            states_[next_] = states_[current_];
            run_sample(states_[next_], tab, plan);
            states_[ahead_] = states_[next_];
            run_sample(states_[ahead_], tab, plan);
            ahead_valid_ = true;
        }
        if (k + 2 == n) {
            states_[current_] = states_[ahead_];  // where the writes after this call land
        } else if (k + 1 == n) {
            if (n == 1) std::swap(current_, next_);  // one sample on: the next one is current
            states_[next_] = states_[ahead_];
        }
        out[k] = dac_output(run_sample(states_[ahead_], tab, plan));
    }
}

int16_t Opl2::dac_output(int32_t sum) {
    // YM3014: the accumulator leaves the chip as a 10-bit mantissa and a 3-bit exponent; the
    // exponent keeps the top bits and drops the low ones, and sums past 16 bits saturate.
    int32_t x = sum & 0x3ffff;
    if (x & 0x20000) x -= 0x40000;
    if (x > 32767) return 32704;  // mantissa 1023, exponent 7
    if (x < -32768) return -32768;
    // Exponent 1..7: the low (exponent - 1) bits are lost, so that the 10-bit mantissa holds the
    // sign and the top 9 bits of the magnitude.
    const auto magnitude = static_cast<uint32_t>(x < 0 ? ~x : x);
    const int dropped = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
    return static_cast<int16_t>((x >> dropped) * (1 << dropped));
}

}  // namespace voxar::chips

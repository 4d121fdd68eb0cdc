#include "chips/opl2.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "chips/opl2_block.h"
#include "chips/opl2_common.h"
#include "chips/opl2_dac.h"
#include "chips/opl2_operator.h"
#include "chips/opl2_steady.h"

namespace voxar::chips {

namespace opl2 {

namespace {

// Register offsets 00-05, 08-0D, 10-15 map to slots 0-17; the others hit no slot and are lost.
constexpr int slot_of_offset(int offset) {
    if (offset >= 22 || (offset & 7) >= 6) return -1;
    return (offset >> 3) * 6 + (offset & 7);
}

// Channel registers: on the die, A9h-ABh and AEh-AFh land on channels 0-2 and 0-1; ACh/ADh none.
constexpr std::array<int8_t, 16> kChannelOfNibble = {0, 1, 2, 3, 4,  5,  6, 7,
                                                     8, 0, 1, 2, -1, -1, 0, 1};

// Key-scale level base per F-number bits 9..6, in 0.75 dB steps at block 8.
constexpr std::array<uint8_t, 16> kKslBase = {0,  32, 40, 45, 48, 51, 53, 55,
                                              56, 58, 59, 60, 61, 62, 63, 64};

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
        t.exponent_out[i] = static_cast<uint16_t>(t.exponent[i] << 1);
    }
    for (int att = 0; att < 8192; ++att) {
        const int magnitude = t.exponent_out[static_cast<size_t>(att & 255)] >> (att >> 8);
        t.output[static_cast<size_t>(att)] = static_cast<int16_t>(magnitude);
        t.output[static_cast<size_t>(att + 8192)] = static_cast<int16_t>(~magnitude);
    }
    for (int w = 0; w < 4; ++w)
        for (int ph = 0; ph < 1024; ++ph) {
            const int index = (ph & 256) ? ~ph & 255 : ph & 255;
            const int gate_sign = kWaveGateSign[w][ph >> 8];
            const int log_sine = (gate_sign & 1) ? t.log_sine[index] : 4095;
            t.wave[w][ph] =
                static_cast<uint16_t>(log_sine | (gate_sign << 14) | ((gate_sign & 2) << 12));
            t.wave_index[static_cast<size_t>(w * 1024 + ph)] =
                static_cast<uint16_t>(t.wave[w][ph] & 0x3fff);
        }
    for (int sub = 0; sub < 2; ++sub)
        for (int shift = 0; shift < 14; ++shift)
            for (int low = 0; low < 4; ++low)
                for (int key = 0; key <= kNoRateKey; ++key) {
                    const uint8_t mask = eg_step_mask(sub, shift, low, key);
                    t.eg_steps[sub][shift][low][key] = mask;
                    if (mask != 0 && key < kNoRateKey)
                        t.eg_step_keys[sub][shift][low] |= uint64_t{1} << key;
                }
    return t;
}

}  // namespace

const Tables& tables() {
    static const Tables t = make_tables();
    return t;
}

namespace {

// The noise LFSR at the first sample boundary after reset, as the reference renders fix it.
constexpr uint32_t kNoiseAtStart = 0x201;
// The accumulator is latched for the DAC at the start of slot cycle 17.
constexpr int kLatchCycle = kSlots - 1;

// Below this many samples a silent chip runs sample by sample: a run at once costs about as
// much as a few single samples.
constexpr size_t kShortestIdleRun = 4;
// Below this many steady samples they run one at a time: a block costs more to set up.
constexpr size_t kShortestBlock = 4;
// The widest margin either side of the point where the next burst of writes is due within
// which the blocks run ahead are kept short.
constexpr uint64_t kWidestMargin = 250;

constexpr std::array<std::array<uint8_t, 2>, Opl2State::kChannels> kChannelSlots = {
    {{0, 3}, {1, 4}, {2, 5}, {6, 9}, {7, 10}, {8, 11}, {12, 15}, {13, 16}, {14, 17}}};

// A slot's derived parameters from its registers, its channel's F-number and block and 08h.
Opl2State::SlotParams slot_params(uint8_t r20, uint8_t r40, uint8_t r60, uint8_t r80, uint32_t fnum,
                                  uint32_t block, uint8_t reg08) {
    const int ns = (reg08 & 0x40) ? (fnum >> 8) & 1 : (fnum >> 9) & 1;
    const int ksr = (r20 & 0x10) ? static_cast<int>(block << 1) | ns : static_cast<int>(block >> 1);
    auto rate_key = [ksr](int rate) {
        if (rate == 0) return static_cast<uint8_t>(kNoRateKey);
        int rate_hi = rate + (ksr >> 2);
        if (rate_hi & 16) rate_hi = 15;
        return static_cast<uint8_t>(rate_hi * 4 + (ksr & 3));
    };
    Opl2State::SlotParams p;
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
    return p;
}

uint32_t channel_fnum(const Opl2State& s, int ch) {
    return s.regA0_live[ch] | ((s.regB0_live[ch] & 3u) << 8);
}

uint32_t channel_block(const Opl2State& s, int ch) {
    return (s.regB0_live[ch] >> 2) & 7;
}

// What a slot cycle reads of the sample it runs in: the envelope clock's step masks per rate
// key and the tremolo's attenuation (0.1875 dB units).
const uint8_t* envelope_steps_now(const Opl2State& s, const Tables& tab) {
    return tab.eg_steps[s.eg_subcnt][s.eg_shift][s.eg_timer_low].data();
}
uint16_t tremolo_now(const Opl2State& s) {
    return static_cast<uint16_t>(s.trem_out >> ((s.regBD & 0x80) ? 2 : 4));
}

// The slot's derived parameters from its live registers, its channel's and 08h.
void update_params(Opl2State& s, int slot) {
    const int ch = kSlotChannel[slot];
    s.params[slot] =
        slot_params(s.reg20_live[slot], s.reg40_live[slot], s.reg60_live[slot], s.reg80_live[slot],
                    channel_fnum(s, ch), channel_block(s, ch), s.reg08);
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

// Slot 4's hand-over at the end of its cycle, as kept for redo_slot4.
void note_slot4_taken(Opl2State& s) {
    s.slot4_taken = s.slot_dirty & (1u << 4);
    if (s.slot4_taken)
        s.slot4_regs_before = {s.reg20_live[4], s.reg40_live[4], s.reg60_live[4], s.reg80_live[4]};
}

void take_slot_registers(Opl2State& s, int i) {
    s.reg20_live[i] = s.reg20_written[i];
    s.reg40_live[i] = s.reg40_written[i];
    s.reg60_live[i] = s.reg60_written[i];
    s.reg80_live[i] = s.reg80_written[i];
    s.regE0_live[i] = s.regE0_written[i];
    s.slot_dirty &= ~(1u << i);
    update_params(s, i);
}

void take_channel_registers(Opl2State& s, int ch) {
    // The slots' parameters read the F-number and block alone: a key or C0h write leaves them.
    const bool pitch_changed = s.regA0_live[ch] != s.regA0_written[ch] ||
                               ((s.regB0_live[ch] ^ s.regB0_written[ch]) & 0x1f) != 0;
    s.regA0_live[ch] = s.regA0_written[ch];
    s.regB0_live[ch] = s.regB0_written[ch];
    s.regC0_live[ch] = s.regC0_written[ch];
    s.channel_dirty = static_cast<uint16_t>(s.channel_dirty & ~(1u << ch));
    if (pitch_changed) update_channel_params(s, ch);
}

// Register data written for slot i and channel i becomes live at the end of their cycle.
template <int i>
void take_written_registers(Opl2State& s) {
    if (i == 4) note_slot4_taken(s);
    if (s.slot_dirty & (1u << i)) take_slot_registers(s, i);
    if constexpr (i < Opl2State::kChannels) {
        if (s.channel_dirty & (1u << i)) take_channel_registers(s, i);
    }
}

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
    const bool rhythm = s.regBD & 0x20;

    sample_events<i>(s, rhythm);

    if (timers_run) clock_timers<i>(s);

    // --- envelope generator, slot i ---
    const int ch = kSlotChannel[i];

    bool keyon = (s.regB0_live[ch] & 0x20) || s.csm_keyon;
    if (i >= 12) {
        const bool sel = i == 12 ? rhythm : s.rhythm_latched;
        if (sel && (s.regBD & kRhythmKey[i - 12])) keyon = true;
    }

    const uint8_t* steps = envelope_steps_now(s, tab);
    const uint16_t tremolo = tremolo_now(s);
    if (i == 4) {  // kept so that a BDh or 08h write can run this cycle again (see redo_slot4)
        s.slot4_eg_state = s.eg_state[4];
        s.slot4_eg_level = s.eg_level[4];
    }
    const EnvelopeStep eg = envelope_step<i>(s, keyon, steps, tremolo);
    const bool dokon = eg.key_on_edge;
    const bool mute = eg.silent;
    const uint16_t eg_out_next = eg.attenuation;

    // --- phase generator, slot i ---
    const uint32_t increment = slot_phase_step(s, i, s.vib_pos);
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

// BDh (tremolo and vibrato depth) and 08h (note select) act from slot cycle 4, when the die
// takes the data, one slot cycle before the write point: slot 4 (channel 1's carrier) already
// sees them in the sample they are written. Its cycle has run by the time the write arrives, so
// what the new value changes there is worked out again: the envelope step from the level and
// state it started with (the rate key and the tremolo depth feed it, and its output attenuation
// goes to the latch) and the phase step (the vibrato depth bends it). The rest of that cycle
// reads neither register.
void redo_slot4(Opl2State& s, const Tables& tab, uint8_t bd_before) {
    const int ch = kSlotChannel[4];
    uint8_t r20 = s.reg20_live[4];
    Opl2State::SlotParams params = s.params[4];
    if (s.slot4_taken) {  // the cycle ran with the registers it then handed over
        const auto& r = s.slot4_regs_before;
        r20 = r[0];
        params =
            slot_params(r[0], r[1], r[2], r[3], channel_fnum(s, ch), channel_block(s, ch), s.reg08);
    }
    if (r20 & 0x40) {
        const auto vib_pos = static_cast<uint32_t>(s.vib_pos);
        const uint32_t before = vibrato_increment(vib_pos, channel_fnum(s, ch),
                                                  channel_block(s, ch), r20, bd_before & 0x40);
        const uint32_t after = vibrato_increment(vib_pos, channel_fnum(s, ch), channel_block(s, ch),
                                                 r20, s.regBD & 0x40);
        s.phase[4] = (s.phase[4] - before + after) & 0x7ffff;
    }
    const Opl2State::SlotParams now = s.params[4];
    s.params[4] = params;
    s.eg_state[4] = s.slot4_eg_state;
    s.eg_level[4] = s.slot4_eg_level;
    const bool keyon = (s.regB0_live[ch] & 0x20) || s.csm_keyon;
    s.eg_out = envelope_step<4>(s, keyon, envelope_steps_now(s, tab), tremolo_now(s)).attenuation;
    s.params[4] = now;
}

// Whether the samples from here on are steady, making the plan for them at the first: with no
// write, a steady chip stays steady, so the plan holds until the next one. `plan_live`: the
// plan is made for the live registers (it may be so while written ones wait).
bool steady_from_here(Opl2State& s, const Tables& tab, SteadyPlan& plan, bool& plan_valid,
                      bool& plan_live) {
    if (plan_valid) return true;
    if (!steady(s)) return false;
    if (!plan_live) plan = make_steady_plan(s, tab);
    plan_valid = plan_live = true;
    // With the timers stopped no flag can be set again until the next write, and with no
    // register waiting, slot 4 takes none over in its cycle.
    clear_masked_flags(s);
    s.slot4_taken = false;
    return true;
}

// The slots' and channels' hand-overs, by when they come in a sample run from the write
// point. A slot's registers are read only in its own cycle and handed over at its end, so every
// slot runs the sample with the registers it had. Channel c's are handed over at the end of
// cycle c: channels 2-4 after both their slots ran (2 and 5, 6 and 9, 7 and 10) and after the
// feedback levels of their modulators were read (two cycles before the slot before each
// modulator: 17, 3 and 4), channels 5-8 before anything reads them but channel 5's feedback
// level, read in cycle 5 itself for slot 8. Channels 0 and 1 hand over between their modulator
// and their carrier (cycles 0 and 1, before 3 and 4). The sample runs with channels 5-8 taken
// first and 0 and 1 between (the others after it).
constexpr uint16_t kChannelsTakenBefore = 0x1e0, kChannelsTakenBetween = 0x003;

// The two slots of a channel as bits.
uint32_t slots_of_channel(int ch) {
    return (1u << kChannelSlots[static_cast<size_t>(ch)][0]) |
           (1u << kChannelSlots[static_cast<size_t>(ch)][1]);
}

// The waiting registers of all slots and channels as the slots they reach.
uint32_t slots_waiting(const Opl2State& s) {
    uint32_t slots = s.slot_dirty;
    for (uint32_t todo = s.channel_dirty; todo != 0; todo &= todo - 1)
        slots |= slots_of_channel(std::countr_zero(todo));
    return slots;
}

// The plan made for the live registers again after the slots in `taken` took theirs: only
// those slots' part where it was made for the ones before, else all of it.
void update_plan(SteadyPlan& plan, bool& plan_live, const Opl2State& s, const Tables& tab,
                 uint32_t taken) {
    if (!plan_live)
        plan = make_steady_plan(s, tab);
    else if (taken != 0)
        refresh_steady_plan(plan, s, tab, taken);
    plan_live = true;
}

// Whether the sample from the write point, with registers waiting, can run as a steady sample
// between the hand-overs: everything but the waiting registers as steady() asks.
bool steady_between_hand_overs(const Opl2State& s) {
    return (s.test & 0xdf) == 0 && !s.csm_keyon && (s.noise & 0x7fffff) != 0 && timers_idle(s);
}

// Slots 3 and 4 (the carriers of channels 0 and 1) as they begin a sample from the write point.
struct CarriersBefore {
    std::array<uint8_t, 2> eg_state;
    std::array<uint16_t, 2> eg_level;
    std::array<uint32_t, 2> phase;
    std::array<bool, 2> connect;  // the connection their modulators (slots 0 and 1) ran with
};

// Carrier slot j (3 or 4) of channel j - 3 run again after a steady sample that ran it with the
// registers its channel had: the channel took its written ones between its modulator's cycle
// and this one. From the envelope and phase it began with, with the next sample's envelope
// clock, tremolo and vibrato position (slots 0-4 run after the counters stepped, and the
// steady sample leaves them so): the envelope step, the phase step and the stages the pipe
// keeps (slot 3's exponent, slot 4's attenuation, both mute bits and connection bits). The
// phase input and the waveform are the ones the steady sample used, so the waveform's gate and
// sign in the pipe and slot 4's log-sine stand.
template <int j>
void rerun_carrier(Opl2State& s, const Tables& tab, const CarriersBefore& before) {
    constexpr int ch = j - 3;  // also its place in `before`
    s.eg_state[j] = before.eg_state[ch];
    s.eg_level[j] = before.eg_level[ch];
    const EnvelopeStep eg =
        envelope_step<j>(s, s.regB0_live[ch] & 0x20, envelope_steps_now(s, tab), tremolo_now(s));
    const uint32_t old_phase = before.phase[ch];
    s.phase[j] = ((eg.key_on_edge ? 0 : old_phase) + slot_phase_step(s, j, s.vib_pos)) & 0x7ffff;
    constexpr uint8_t bit = j == 3 ? 2 : 1;  // slot 3 two cycles back in the pipe, slot 4 one
    s.eg_mute_pipe = static_cast<uint8_t>((s.eg_mute_pipe & ~bit) | (eg.silent ? bit : 0));
    s.connect_pipe =
        static_cast<uint8_t>((s.connect_pipe & ~bit) | ((s.regC0_live[ch] & 1) ? bit : 0));
    if constexpr (j == 4) {
        s.eg_out = eg.attenuation;
    } else {
        // Its modulator's output of the sample (the history's last) unless additive.
        const uint32_t mod = before.connect[ch] ? 0 : s.fb_last[ch] & 1023;
        const uint32_t ph = ((old_phase >> 9) + mod) & 1023;
        uint32_t att = log_sine_stage(tab, ph) + (static_cast<uint32_t>(eg.attenuation) << 3);
        if (att & 4096) att = 4095;
        s.op_exp = tab.exponent[att & 255];
        s.op_shift = static_cast<uint8_t>((att >> 8) & 15);
    }
}

// The sample from the write point as steady_between_hand_overs allows: channels 5-8 take their
// registers first (slot 8, channel 5's modulator, with the feedback level cycle 5 read before
// the hand-over), the sample runs with the plan for the live registers, then channels 0 and 1
// take theirs and their carriers run again with them (rerun_carrier), and every slot and
// channels 2-4 take theirs (slot 4 noted as its cycle does). Returns the sum latched on the way.
int32_t run_steady_hand_over(Opl2State& s, const Tables& tab, SteadyPlan& plan, bool& plan_valid,
                             bool& plan_live) {
    const auto feedback5 = static_cast<uint8_t>((s.regC0_live[5] >> 1) & 7);
    uint32_t taken = 0;
    for (uint32_t todo = s.channel_dirty & kChannelsTakenBefore; todo != 0; todo &= todo - 1) {
        const int ch = std::countr_zero(todo);
        take_channel_registers(s, ch);
        taken |= slots_of_channel(ch);
    }
    update_plan(plan, plan_live, s, tab, taken);
    clear_masked_flags(s);  // as the slot cycles do while the timers are idle
    const uint16_t between = s.channel_dirty & kChannelsTakenBetween;
    const CarriersBefore before = {{s.eg_state[3], s.eg_state[4]},
                                   {s.eg_level[3], s.eg_level[4]},
                                   {s.phase[3], s.phase[4]},
                                   {(s.regC0_live[0] & 1) != 0, (s.regC0_live[1] & 1) != 0}};
    const uint8_t feedback5_taken = std::exchange(plan.feedback[5], feedback5);
    const int32_t latched = run_steady_sample(s, plan, tab);
    plan.feedback[5] = feedback5_taken;
    taken = 0;
    if (between & 1) {
        take_channel_registers(s, 0);
        rerun_carrier<3>(s, tab, before);
        taken |= slots_of_channel(0);
    }
    if (between & 2) {
        take_channel_registers(s, 1);
        rerun_carrier<4>(s, tab, before);
        taken |= slots_of_channel(1);
    }
    note_slot4_taken(s);
    for (uint32_t todo = s.slot_dirty; todo != 0; todo &= todo - 1) {
        const int slot = std::countr_zero(todo);
        take_slot_registers(s, slot);
        taken |= 1u << slot;
    }
    for (uint32_t todo = s.channel_dirty; todo != 0; todo &= todo - 1) {
        const int ch = std::countr_zero(todo);
        take_channel_registers(s, ch);
        taken |= slots_of_channel(ch);
    }
    update_plan(plan, plan_live, s, tab, taken);
    plan_valid = false;  // steady_from_here takes it up (slot 4 may have taken registers)
    return latched;
}

// Slot cycle i for the timers alone: its part of sample_events, clock_timers and advance_lfo,
// in run_cycle's order.
template <int i>
void run_timer_cycle(Opl2State& s, bool timers_run) {
    if (i == 17) s.t1_start = s.timer_control & 0x01;
    if (timers_run) clock_timers<i>(s);
    if (i == 17) advance_lfo(s);
}

// Slot cycles from `first` on for the timers alone, deciding whether they run as run_cycles does.
template <int first, int... offset>
void run_timer_cycles(Opl2State& s, std::integer_sequence<int, offset...>) {
    const bool timers_run = !timers_idle(s);
    if (!timers_run) clear_masked_flags(s);
    (run_timer_cycle<(first + offset) % kSlots>(s, timers_run), ...);
}

// One sample from the write point to the next, slot cycle by slot cycle; returns the sum
// latched on the way.
int32_t run_slot_cycles(Opl2State& s, const Tables& tab) {
    run_cycles<kWriteCycle>(s, tab, std::make_integer_sequence<int, kLatchCycle - kWriteCycle>{});
    const int32_t latched = s.accumulator;
    run_cycles<kLatchCycle>(s, tab,
                            std::make_integer_sequence<int, kSlots - kLatchCycle + kWriteCycle>{});
    return latched;
}

}  // namespace

}  // namespace opl2

using namespace opl2;  // the model's parts, in this file only

Opl2::PlanCache::PlanCache() : plan_(std::make_unique<SteadyPlan>()) {}
Opl2::PlanCache::~PlanCache() = default;
Opl2::PlanCache::PlanCache(const PlanCache&) : PlanCache() {}
Opl2::PlanCache& Opl2::PlanCache::operator=(const PlanCache&) {
    valid = live = false;
    return *this;
}

Opl2::Opl2() {
    reset();
}

const Opl2State& Opl2::state() const {
    settle();
    return state_;
}

void Opl2::settle() const {
    if (!ahead_.active) return;
    count_served();
    ahead_.active = false;
    const size_t done = ahead_.served, length = ahead_.length;
    ahead_.length = ahead_.served = ahead_.counted = 0;
    if (done == 0) return;
    if (done == length) {
        state_ = ahead_.state;
    } else {
        // Part way: the samples handed out again from where they began (a block is exact
        // whatever its length). A copied chip makes its plan anew.
        if (!steady_plan_.valid) {
            steady_plan_.plan() = make_steady_plan(state_, tables());
            steady_plan_.valid = steady_plan_.live = true;
        }
        if (can_run_idle(state_, steady_plan_.plan())) {
            run_idle_samples(state_, steady_plan_.plan(), tables(), done);
        } else {
            std::array<int32_t, kLongestBlock> latched;
            run_steady_block(state_, steady_plan_.plan(), tables(), latched.data(), done);
        }
    }
    state_.dac_latch = ahead_.latched[done - 1];
}

void Opl2::reset() {
    ahead_ = RunAhead{};
    since_write_ = 0;
    bursts_ = BurstClock{};
    Opl2State& now = state_;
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
    run_cycles<0>(now, tables(), std::make_integer_sequence<int, kLatchCycle>{});
    now.dac_latch = now.accumulator;
    run_cycles<kLatchCycle>(now, tables(),
                            std::make_integer_sequence<int, kSlots - kLatchCycle + kWriteCycle>{});
    now.noise = kNoiseAtStart;
    steady_plan_.valid = steady_plan_.live = false;
}

void Opl2::write(uint8_t reg, uint8_t value) {
    settle();
    // A write after a quiet stretch begins a burst (a player's tick); one a few samples after
    // the last belongs to its burst.
    bursts_.note_write(since_write_);
    since_write_ = 0;
    steady_plan_.valid = false;
    Opl2State& s = state_;
    // These act at once; the slot and channel registers wait for their hand-over, and until
    // then the plan stays made for the live ones.
    if (reg == 0x01 || reg == 0x02 || reg == 0x03 || reg == 0x04 || reg == 0x08 || reg == 0xbd)
        steady_plan_.live = false;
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
        case 0x08: {
            const bool note_select_changed = (s.reg08 ^ value) & 0x40;
            s.reg08 = value;
            for (int slot = 0; slot < kSlots; ++slot)
                update_params(s, slot);  // note select feeds the key scaling of every slot
            if (note_select_changed) redo_slot4(s, tables(), s.regBD);
            return;
        }
        case 0xbd: {
            const uint8_t before = s.regBD;
            s.regBD = value;
            if ((before ^ value) & 0xc0) redo_slot4(s, tables(), before);  // the depths
            return;
        }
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
    const Opl2State& s = state_;
    if (s.t1_flag) status |= 0x40;
    if (s.t2_flag) status |= 0x20;
    if (s.t1_flag || s.t2_flag) status |= 0x80;
    return status;
}

void Opl2::generate_from_here(std::span<int16_t> out) {
    // Each sample is the sum latched in the sample before (the die's latency: its DAC word
    // completes a sample after the latch); running the sample from the write point latches the
    // next one on the way.
    count_served();
    const Tables& tab = tables();
    SteadyPlan& plan = steady_plan_.plan();
    bool& plan_valid = steady_plan_.valid;
    bool& plan_live = steady_plan_.live;
    Opl2State& s = state_;
    const size_t n = out.size();
    std::array<int32_t, kLongestBlock> latched;
    for (size_t k = 0; k < n;) {
        if (ahead_.active) {
            if (ahead_.served < ahead_.length) {
                out[k++] = ahead_.output[ahead_.served++];
                ahead_.counted = ahead_.served;  // counted with the call's samples
                continue;
            }
            settle();  // all handed out: the run ahead is the chip
        }
        out[k] = dac_output(s.dac_latch);
        if (!steady_from_here(s, tab, plan, plan_valid, plan_live)) {
            if (steady_between_hand_overs(s)) {
                s.dac_latch = run_steady_hand_over(s, tab, plan, plan_valid, plan_live);
            } else {
                // Every waiting register is taken over in the sample.
                const uint32_t taken = slots_waiting(s);
                s.dac_latch = run_slot_cycles(s, tab);
                if (plan_live && taken != 0) refresh_steady_plan(plan, s, tab, taken);
            }
            ++k;
            continue;
        }
        // A silent chip: the rest of the call's samples at once, all of them 0 at the DAC.
        if (n - k >= kShortestIdleRun && can_run_idle(s, plan)) {
            run_idle_samples(s, plan, tab, n - k);
            s.dac_latch = 0;
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(k + 1), out.end(), dac_output(0));
            break;
        }
        // A short call: a block run ahead, handed out over the calls to come.
        const uint64_t expected = bursts_.run_ahead_length(since_write_ + k);
        if (!steady_blocks_available() || (n - k < kShortestBlock && expected < kShortestBlock)) {
            s.dac_latch = run_steady_sample(s, plan, tab);
            ++k;
            continue;
        }
        if (n - k < kShortestBlock) {
            ahead_.length = static_cast<size_t>(std::min<uint64_t>(expected, kLongestBlock));
            ahead_.state = s;
            if (can_run_idle(s, plan)) {  // a silent chip: all at once, every sum 0
                run_idle_samples(ahead_.state, plan, tab, ahead_.length);
                std::fill_n(ahead_.latched.begin(), ahead_.length, 0);
            } else {
                run_steady_block(ahead_.state, plan, tab, ahead_.latched.data(), ahead_.length);
            }
            // What the DAC makes of them, all at once: the sum latched before the block, then
            // the block's but its last.
            ahead_.output[0] = out[k];
            dac_samples(ahead_.latched.data(), ahead_.output.data() + 1, ahead_.length - 1);
            ahead_.active = true;
            ahead_.served = ahead_.counted = 1;  // this sample
            ++k;
            continue;
        }
        // Steady samples with the channels side by side, up to a block at a time (a silent
        // chip is looked for again after each).
        const size_t m = std::min(n - k, kLongestBlock);
        run_steady_block(s, plan, tab, latched.data(), m);
        dac_samples(latched.data(), out.data() + k + 1, m - 1);
        s.dac_latch = latched[m - 1];
        k += m;
    }
    since_write_ += n;
}

void Opl2::run_timers_only(uint64_t samples) {
    settle();
    Opl2State& s = state_;
    for (; samples > 0; --samples) {
        if (timers_idle(s)) {
            // They stay idle until the next write: only the sample counter moves on (held at 0
            // by test bit 7).
            clear_masked_flags(s);
            s.lfo = (s.test & 0x80) ? 0 : static_cast<uint16_t>((s.lfo + samples) & 1023);
            return;
        }
        run_timer_cycles<kWriteCycle>(s,
                                      std::make_integer_sequence<int, kLatchCycle - kWriteCycle>{});
        run_timer_cycles<kLatchCycle>(
            s, std::make_integer_sequence<int, kSlots - kLatchCycle + kWriteCycle>{});
    }
}

// A player's tick may vary by a sample or two, or alternate between two lengths (a shuffle),
// and a burst's length more: the next burst is taken to be due a tick after the last began,
// the tick being the one before the last (the same where it does not alternate).
void Opl2::BurstClock::note_write(uint64_t since_last_write) {
    // One a few samples after the last belongs to its burst.
    if (since_last_write < kShortestBlock) {
        span += since_last_write;
        widest_gap = std::max({widest_gap, since_last_write, uint64_t{1}});
        return;
    }
    // A burst begins: how far from where it was due.
    const uint64_t interval = span + since_last_write;
    const uint64_t due = next_tick();
    miss_before = miss;
    miss = interval > due ? interval - due : due - interval;
    tick_before = tick;
    tick = interval;
    span = 0;
}

// How many samples to run ahead of short calls, `since_last_write` after the last write: 0 for
// single samples. Just after a write, single samples (another of its burst may follow); once
// it has been quiet for as long as the widest gap seen between the writes of a burst (for as
// long as a burst's gaps can be before one is seen), blocks to a margin short of where the next
// burst is due (a write inside a block run ahead costs the part handed out again), shorter blocks
// within the margin either side of that point, then blocks as long as the time past it, so that a
// stretch longer than expected costs at most twice what it would. The margin is as wide as the last
// two bursts missed their points by: none for a steady tick, whose blocks end where its bursts
// begin.
uint64_t Opl2::BurstClock::run_ahead_length(uint64_t since_last_write) const {
    // Until a gap is seen, as long as one can be.
    if (since_last_write < (widest_gap != 0 ? widest_gap : kShortestBlock)) return 0;
    const uint64_t in_tick = span + since_last_write;
    const uint64_t due = next_tick();
    const uint64_t margin = std::min(std::max(miss, miss_before), kWidestMargin);
    if (due > in_tick + 2 * margin) return due - in_tick - margin;
    if (due + margin > in_tick) return std::max<uint64_t>(kShortestBlock, margin / 4);
    return std::max<uint64_t>(kShortestBlock, in_tick - due);
}

int16_t Opl2::dac_output(int32_t sum) {
    return dac_sample(sum);
}

}  // namespace voxar::chips

#include "chips/opl2_steady.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chips/opl2_idle.h"
#include "chips/opl2_operator.h"

namespace voxar::chips::opl2 {

namespace {

// A run goes from slot cycle 5 of one chip sample to slot cycle 5 of the next: slots 5-17 of the
// first (envelope clock, tremolo and vibrato of that sample) and slots 0-4 of the second.
constexpr int kRunSplit = kWriteCycle;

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

}  // namespace

void fill_increments(SteadyPlan& p, const Opl2State& s, int vib_pos) {
    std::array<uint32_t, kSlots>& row = p.increment[vib_pos];
    for (int j = 0; j < kSlots; ++j)
        row[j] = slot_phase_step(s, j, static_cast<uint32_t>(vib_pos));
    p.increment_ready |= 1u << vib_pos;
}

namespace {

// What the plan holds of slot j.
void plan_slot(SteadyPlan& p, const Opl2State& s, const Tables& tab, int j) {
    const int ch = kSlotChannel[j];
    bool keyon = s.regB0_live[ch] & 0x20;
    if (p.rhythm && j >= 12 && (s.regBD & kRhythmKey[j - 12])) keyon = true;
    const Opl2State::SlotParams& sp = s.params[j];
    p.keyon[j] = keyon ? 1 : 0;
    p.attack_max[j] = sp.attack_max ? 1 : 0;
    p.rate_key[j] = sp.rate_key;
    p.wave[j] = tab.wave[s.regE0_live[j] & 3].data();
    p.keyon_lanes[j / 8][j % 8] = static_cast<int16_t>(keyon ? -1 : 0);
    p.ksl_tl_lanes[j / 8][j % 8] = static_cast<int16_t>(sp.ksl_tl);
    p.am_lanes[j / 8][j % 8] = static_cast<int16_t>(sp.am_mask);
    p.sustain_lanes[j / 8][j % 8] = sp.sustain;
}

// What the plan holds of channel ch.
void plan_channel(SteadyPlan& p, const Opl2State& s, int ch) {
    p.connect[ch] = s.regC0_live[ch] & 1;
    p.feedback[ch] = (s.regC0_live[ch] >> 1) & 7;
}

// What the plan holds of all slots and channels together.
void plan_together(SteadyPlan& p) {
    const Lanes keys = p.keyon_lanes[0] | p.keyon_lanes[1] | p.keyon_lanes[2];
    uint64_t words[2];
    std::memcpy(words, &keys, sizeof words);
    p.any_keyon = (words[0] | words[1]) != 0;
    p.connect_pipe = 0;
    for (const int j : kPipeSlots)
        p.connect_pipe = static_cast<uint8_t>((p.connect_pipe << 1) | p.connect[kSlotChannel[j]]);
    p.fb_pipe = {p.feedback[kSlotChannel[7]], p.feedback[kSlotChannel[6]]};
}

}  // namespace

SteadyPlan make_steady_plan(const Opl2State& s, const Tables& tab) {
    SteadyPlan p;
    p.rhythm = s.regBD & 0x20;
    p.tremolo_shift = (s.regBD & 0x80) ? 2 : 4;
    for (int j = 0; j < kSlots; ++j)
        plan_slot(p, s, tab, j);
    for (int ch = 0; ch < kChannels; ++ch)
        plan_channel(p, s, ch);
    plan_together(p);
    return p;  // the phase steps filled in as each vibrato position comes up
}

void refresh_steady_plan(SteadyPlan& p, const Opl2State& s, const Tables& tab, uint32_t slots) {
    uint32_t channels = 0;
    for (uint32_t todo = slots; todo != 0; todo &= todo - 1) {
        const int j = std::countr_zero(todo);
        plan_slot(p, s, tab, j);
        channels |= 1u << kSlotChannel[j];
    }
    for (; channels != 0; channels &= channels - 1)
        plan_channel(p, s, std::countr_zero(channels));
    plan_together(p);
    // The phase steps: those of the position the next sample begins with made again for the
    // slots that changed, if it is filled in; the others filled in again as they come up.
    const int vib_pos = s.vib_pos;
    p.increment_ready &= 1u << vib_pos;
    if (p.increment_ready != 0)
        for (uint32_t todo = slots; todo != 0; todo &= todo - 1) {
            const int j = std::countr_zero(todo);
            p.increment[vib_pos][j] = slot_phase_step(s, j, static_cast<uint32_t>(vib_pos));
        }
}

namespace {

// What the envelope stage hands to the operators, per slot.
struct SteadyEnvelopes {
    alignas(16) std::array<int16_t, kLanes> attenuation;  // 9 bits
    uint32_t silent = 0;                                  // bit per slot: gated off
    uint32_t key_on_edges = 0;  // bit per slot: attack starts, the phase restarts
};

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

// The sums and pipe bits one steady run collects.
struct SteadySums {
    int32_t now = 0;              // the sample latched at slot cycle 17
    int32_t next = 0;             // the one begun there
    uint32_t pipe_gate_sign = 0;  // two bits per pipe slot (see note_pipe)
};

// The waveform gate and sign of slot j, kept for the pipe registers if it ends the run there.
template <int j>
inline void note_pipe(SteadySums& sums, uint32_t gate_sign) {
    if constexpr (pipe_bit(j) >= 0) sums.pipe_gate_sign |= gate_sign << (2 * pipe_bit(j));
}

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
            // The history holds 13-bit values: each sign-extended as (v ^ 2^12) - 2^12, the two
            // offsets taken off together.
            const int32_t sum =
                static_cast<int32_t>((s.fb_last[ch] ^ 0x1000u) + (s.fb_prev[ch] ^ 0x1000u)) -
                0x2000;
            mod = static_cast<uint32_t>(sum >> (9 - fb)) & 1023;
        }
    }
    uint32_t gate_sign = 0;
    const int32_t value =
        steady_operator(tab, p.wave[m], phase_in[m] + mod, e.attenuation[m], gate_sign);
    note_pipe<m>(sums, gate_sign);
    const bool connect = p.connect[ch];
    if constexpr (!drum) {
        s.fb_prev[ch] = s.fb_last[ch];
        s.fb_last[ch] = static_cast<uint16_t>(value & 0x1fff);
    }
    if ((connect || drum) && !(rhythm && m == 12) && !((e.silent >> m) & 1))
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
        if constexpr (k >= 15) note_pipe<k>(sums, p.wave[k][ph & 1023] >> 14u);
        return;
    }
    uint32_t gate_sign = 0;
    steady_output<k>(sums, rhythm,
                     steady_operator(tab, p.wave[k], ph, e.attenuation[k], gate_sign));
    note_pipe<k>(sums, gate_sign);
}

// The carriers of channels 0 and 1 (slots 3 and 4) with their phase inputs: slot 3's log-sine
// and exponent, slot 4's log-sine, left in the latches for their later stages in the next run.
inline void slots_left_in_pipe(Opl2State& s, const SteadyPlan& p, const Tables& tab,
                               const SteadyEnvelopes& e, uint32_t ph3, uint32_t ph4,
                               SteadySums& sums) {
    const auto log_sine = [&tab](uint32_t ph) {
        return tab.log_sine[(ph & 256) ? ~ph & 255 : ph & 255];  // the second quarter mirrored
    };
    note_pipe<3>(sums, p.wave[3][ph3 & 1023] >> 14u);
    uint32_t att = log_sine(ph3) + (static_cast<uint32_t>(e.attenuation[3]) << 3);
    if (att & 4096) att = 4095;
    s.op_exp = tab.exponent[att & 255];
    s.op_shift = static_cast<uint8_t>((att >> 8) & 15);
    note_pipe<4>(sums, p.wave[4][ph4 & 1023] >> 14u);
    s.op_logsin = log_sine(ph4);
    s.eg_out = static_cast<uint16_t>(e.attenuation[4]);
}

// The waveform gate and sign and the envelope mute of slots 15, 16, 17, 0, 1, 2, 3, 4 (bit 7 to
// 0) as the run leaves them in the pipe registers.
inline void store_pipe_bits(Opl2State& s, const SteadyEnvelopes& e, const SteadySums& sums) {
    uint32_t mute = 0;
    for (int b = 0; b < 8; ++b)
        mute |= ((e.silent >> kPipeSlots[b]) & 1) << (7 - b);
    s.op_mute_pipe = static_cast<uint8_t>(even_bits(sums.pipe_gate_sign));
    s.op_sign_pipe = static_cast<uint8_t>(even_bits(sums.pipe_gate_sign >> 1));
    s.eg_mute_pipe = static_cast<uint8_t>(mute);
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

    // Slot 4's envelope as its cycle finds it, for a BDh or 08h write to run that cycle again.
    s.slot4_eg_state = s.eg_state[4];
    s.slot4_eg_level = s.eg_level[4];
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
    slots_left_in_pipe(s, p, tab, e, phase_in[3] + mod3, phase_in[4] + mod4, sums);
    store_pipe_bits(s, e, sums);
    s.connect_pipe = p.connect_pipe;
    s.fb_pipe = p.fb_pipe;
    s.noise = noise_after_18_steps(noise);
    s.accumulator = sums.next & 0x3ffff;
    return sums.now & 0x3ffff;
}

}  // namespace

int32_t run_steady_sample(Opl2State& s, SteadyPlan& plan, const Tables& tab) {
    const bool rhythm = plan.rhythm;
    if (!plan.any_keyon && all_slots_idle(s))
        return rhythm ? run_planned_sample<true, true>(s, plan, tab)
                      : run_planned_sample<false, true>(s, plan, tab);
    return rhythm ? run_planned_sample<true, false>(s, plan, tab)
                  : run_planned_sample<false, false>(s, plan, tab);
}

namespace {

// The modulator slot of each channel, in the order the run visits them.
constexpr std::array<int, kChannels> kModulators = {0, 1, 2, 6, 7, 8, 12, 13, 14};

// In rhythm mode the hi-hat (13) and tom (14) slots take no feedback and keep no history.
constexpr bool keeps_history(int m, bool rhythm) {
    return !(rhythm && (m == 13 || m == 14));
}

// The phases and feedback history after `samples` idle samples, with the vibrato position
// moving every 1024 samples: slots 5-17 step by the position of their sample, slots 0-4 by the
// next one's (their cycles fall after the LFO steps).
void advance_idle_phases(Opl2State& s, SteadyPlan& p, uint32_t samples) {
    const uint32_t lfo0 = s.lfo, vib0 = s.vib_pos;
    for (const uint32_t next : {0u, 1u}) {
        const int first = next ? 0 : kRunSplit, end = next ? kRunSplit : kSlots;
        for (uint32_t t = 0; t < samples;) {
            const uint32_t pos = lfo0 + next + t;
            const uint32_t length = std::min(samples - t, 1024 - pos % 1024);
            const uint32_t* increment =
                steady_increments(p, s, static_cast<int>((vib0 + pos / 1024) & 7));
            for (const int m : kModulators) {
                if (m < first || m >= end || !keeps_history(m, p.rhythm)) continue;
                const int ch = kSlotChannel[m];
                uint32_t last = s.fb_last[ch] & 1, prev = s.fb_prev[ch] & 1;
                if (s.regE0_live[m] & 3) {  // no sign outside waveform 0
                    prev = length > 1 ? 0 : last;
                    last = 0;
                } else {
                    advance_feedback_history(last, prev, s.phase[m], increment[m], length,
                                             p.feedback[ch] != 0);
                }
                s.fb_last[ch] = static_cast<uint16_t>(last ? 0x1fff : 0);
                s.fb_prev[ch] = static_cast<uint16_t>(prev ? 0x1fff : 0);
            }
            for (int j = first; j < end; ++j)
                s.phase[j] = (s.phase[j] + length * increment[j]) & 0x7ffff;
            t += length;
        }
    }
}

}  // namespace

bool can_run_idle(const Opl2State& s, const SteadyPlan& plan) {
    if (plan.any_keyon || s.accumulator != 0 || s.fb_pipe != plan.fb_pipe || !all_slots_idle(s))
        return false;
    for (const int m : kModulators) {
        const int ch = kSlotChannel[m];
        const auto is_sign = [](uint16_t v) { return v == 0 || v == 0x1fff; };
        if (keeps_history(m, plan.rhythm) && !(is_sign(s.fb_last[ch]) && is_sign(s.fb_prev[ch])))
            return false;
    }
    return true;
}

void run_idle_samples(Opl2State& s, SteadyPlan& plan, const Tables& tab, size_t samples) {
    // All but the last in closed form, in pieces whose counts fit the arithmetic; the last as a
    // single idle sample, which sets what a sample latches for the next (the pipe registers, the
    // rhythm phase bits, the tremolo step) as a run ends.
    constexpr size_t kPiece = size_t{1} << 20;
    for (size_t left = samples - 1; left != 0;) {
        const auto piece = static_cast<uint32_t>(std::min(left, kPiece));
        advance_idle_phases(s, plan, piece);
        advance_idle_counters(s, piece, plan.rhythm);
        s.noise = noise_after_samples(s.noise, piece);
        left -= piece;
    }
    run_steady_sample(s, plan, tab);
}

}  // namespace voxar::chips::opl2

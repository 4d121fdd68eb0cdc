// The OPL2's steady samples outside rhythm mode, the narrow path: only the playing channels'
// slots run, scalar, through all the frames of a stretch, up to three channels side by side
// (their feedback chains are independent, so one's table loads overlap the others'), each
// channel's modulator and carrier chain (envelopes, phases, feedback history, the table
// lookups) held in locals. The idle channels (both slots released to the bottom, key off) stay
// so until a write: they are carried over the stretch in closed form at its end. The
// arithmetic is that of the slot cycles (opl2_block.h has the frame layout); only the order
// differs.
#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "chips/opl2_block.h"
#include "chips/opl2_operator.h"

namespace voxar::chips::opl2 {

namespace {

constexpr std::array<size_t, kChannels> kModulatorSlot = {0, 1, 2, 6, 7, 8, 12, 13, 14};

// One slot through the stretch: what it reads of the plan and what moves.
struct Op {
    uint32_t phase = 0;  // 19 bits where stored; run on unmasked in the frames
    int state = kRelease, level = 0x1ff;
    std::array<uint8_t, 4> rate_key{};
    int ksl_tl = 0, am = 0, sustain = 0;  // am -1 where the tremolo applies
    bool keyon = false, attack_max = false;
    uint32_t inc_before = 0, inc_after = 0;  // the phase step before the vibrato step and from it
    const uint16_t* wave = nullptr;          // with the pipe bits
    const uint16_t* bare = nullptr;          // without
};

Op load_op(const Opl2State& s, const SteadyPlan& p, const Tables& tab, const Frames& f, size_t j) {
    Op x;
    x.phase = s.phase[j];
    x.state = s.eg_state[j];
    x.level = s.eg_level[j];
    x.rate_key = p.rate_key[j];
    x.ksl_tl = p.ksl_tl_lanes[j / 8][j % 8];
    x.am = p.am_lanes[j / 8][j % 8] ? -1 : 0;
    x.sustain = p.sustain_lanes[j / 8][j % 8];
    x.keyon = p.keyon[j] != 0;
    x.attack_max = p.attack_max[j] != 0;
    x.inc_before = f.increment[j];
    x.inc_after = f.increment_after[j];
    x.wave = p.wave[j];
    x.bare = tab.wave_index.data() + index_base(tab, p.wave[j]);
    return x;
}

void store_op(const Op& x, Opl2State& s, size_t j) {
    s.phase[j] = x.phase & 0x7ffff;
    s.eg_state[j] = static_cast<uint8_t>(x.state);
    s.eg_level[j] = static_cast<uint16_t>(x.level);
}

// The envelope step masks per rate key of frame i.
const uint8_t* steps_of(const Frames& f, size_t i) {
    return f.rows + size_t{65} * f.row[i];
}

// The output attenuation: level plus KSL, TL and tremolo, held at the bottom past 9 bits.
int attenuation(const Op& x, int16_t tremolo) {
    const int base = x.ksl_tl + (tremolo & x.am);
    const int total = x.level + (base & 0x1ff);
    return ((base | total) & 0x200) ? 0x1ff : total;
}

struct EnvelopeStep {
    int att;
    bool mute, edge;  // edge: an attack begun from release (the phase restarts)
};

// The envelope step of a frame by the whole rule (that of steady_envelopes).
EnvelopeStep envelope(Op& x, const uint8_t* steps, int16_t tremolo) {
    const int att = attenuation(x, tremolo);
    if (x.state == kAttack || (x.keyon && x.state == kRelease)) {
        const AttackStep a =
            steady_attack_step(x.state, x.level, x.keyon, x.attack_max, steps[x.rate_key[kAttack]]);
        x.state = a.state;
        x.level = a.level;
        return {att, a.mute, a.key_on_edge};
    }
    const bool silent = x.level >= 0x1f8;
    const bool hold = x.state == kDecay && (x.level >> 4) == x.sustain;
    const int mask = steps[x.rate_key[static_cast<size_t>(x.state)]];
    x.level = silent ? 0x1ff : x.level + (hold ? 0 : mask);
    x.state = x.keyon ? (hold ? static_cast<int>(kSustain) : x.state) : static_cast<int>(kRelease);
    return {att, silent, false};
}

// Whether the envelope moves only by its rate key's step masks: not in attack nor keyed on from
// release, no state change due (a key let go, a decay at its sustain level), and where silent
// at the bottom, where it stands.
bool settled(const Op& x) {
    if (x.state == kAttack || (x.keyon && x.state == kRelease)) return false;
    const bool hold = x.state == kDecay && (x.level >> 4) == x.sustain;
    if (x.keyon ? hold : x.state != kRelease) return false;
    return x.level < 0x1f8 || x.level == 0x1ff;
}

// One channel: its two slots, its modulator's feedback and what its outputs go to.
struct Chain {
    Op mod, car;
    int32_t last = 0, prev = 0;        // feedback history, sign-extended
    int32_t mult = 0, first_mult = 0;  // 2^(7 + level), 0 for none; frame 0's from the pipe
    // The same feedback as a shift: the history's sum times 2^(7 + level), high half, is the
    // sum shifted right by 9 - level.
    int32_t fb_shift = 0;
    int32_t modulation_mask = 0;  // 1023 (FM), or 0 (additive)
    int32_t mod_sum_mask = 0;     // -1 where the modulator counts in the sum
    size_t step_at = 0;           // its place in the stretch's list of step frames
};

// What the pipe registers and the other stages take from a channel's last frames.
struct Notes {
    uint32_t mod_entry = 0, car_entry = 0;  // table entries with the pipe bits
    bool mod_mute = true, car_mute = true;
    int car_att = 0x1ff;
    uint32_t car_input = 0;  // the carrier's phase input plus modulation
    uint32_t mod_in = 0;     // the modulator's phase input (the hi-hat bits)
    int32_t modulation = 0;  // the modulator's output as the carrier takes it
    int car_state_before = kRelease, car_level_before = 0x1ff;
};

// Frame i of a channel by the whole rule: the modulator where `mod_runs` (its output into
// `mod_sum`), the carrier where `car_runs` (into `car_sum` where `car_counts`; the modulation of
// the previous run where the modulator does not run).
void whole_frame(Chain& c, const Frames& f, size_t i, bool mod_runs, bool car_runs, bool car_counts,
                 int32_t modulation, int32_t* mod_sum, int32_t* car_sum, const int16_t* output,
                 Notes& notes) {
    const bool after = i >= f.vibrato_step;
    if (mod_runs) {
        const EnvelopeStep e = envelope(c.mod, steps_of(f, i), f.tremolo[i]);
        const uint32_t in = (c.mod.phase >> 9) & 1023;
        c.mod.phase = (e.edge ? 0 : c.mod.phase) + (after ? c.mod.inc_after : c.mod.inc_before);
        const int32_t mult = i == 0 ? c.first_mult : c.mult;
        const auto fb = static_cast<uint32_t>(((c.last + c.prev) * mult) >> 16);
        const uint32_t entry = c.mod.wave[(in + fb) & 1023];
        const int32_t v = output[(entry & 0x3fff) + (static_cast<uint32_t>(e.att) << 3)];
        c.prev = c.last;
        c.last = v;
        if (!e.mute) *mod_sum += v & c.mod_sum_mask;
        modulation = v & c.modulation_mask;
        notes.mod_entry = entry;
        notes.mod_mute = e.mute;
        notes.mod_in = in;
        notes.modulation = modulation;
    }
    if (car_runs) {
        notes.car_state_before = c.car.state;
        notes.car_level_before = c.car.level;
        const EnvelopeStep e = envelope(c.car, steps_of(f, i), f.tremolo[i]);
        const uint32_t in = (c.car.phase >> 9) & 1023;
        c.car.phase = (e.edge ? 0 : c.car.phase) + (after ? c.car.inc_after : c.car.inc_before);
        const uint32_t input = in + static_cast<uint32_t>(modulation);
        const uint32_t entry = c.car.wave[input & 1023];
        if (car_counts && !e.mute)
            *car_sum += output[(entry & 0x3fff) + (static_cast<uint32_t>(e.att) << 3)];
        notes.car_entry = entry;
        notes.car_mute = e.mute;
        notes.car_att = e.att;
        notes.car_input = input;
    }
}

// A settled slot's output attenuation from its level and `base` (KSL, TL and the tremolo).
int attenuation_of(int level, int base) {
    const int total = level + (base & 0x1ff);
    return ((base | total) & 0x200) ? 0x1ff : total;
}

// What a run of plain frames holds for a channel: the attenuation's base and the rate key of
// each slot whose level moves (kNoRateKey, which never steps, for one standing at the bottom)
// and the level from which it is no longer settled.
struct Segment {
    const int16_t* output;
    int mod_base, car_base;
    size_t mod_key, car_key;
    int mod_limit, car_limit;
    uint32_t inc_mod, inc_car;
    int32_t mod_sum_mask;  // the additive modulator's, 0 where it does not sound
    uint64_t keys;         // a bit per rate key in mod_key and car_key
};

// The first of frames [i, end) in which one of `keys` (some of those run_narrow asked for)
// steps, or `end`: from the stretch's list of step frames (the low rates of held notes step
// every 64 frames or more, so a frame that runs need not test its own), whose place `at` goes
// on with the frames.
size_t next_step(const Frames& f, size_t& at, size_t i, size_t end, uint64_t keys) {
    while (f.step_frames[at] < i)
        ++at;
    for (; f.step_frames[at] < end; ++at)
        if ((f.step_frame_keys[at] & keys) != 0) return f.step_frames[at];
    return end;
}

// The tremolo's moves after a frame, for a channel with a slot it reaches (for one without, none).
struct TremoloMoves {
    const Frames& f;
    bool am;
    size_t at = 0;  // the place in f.tremolo_moves
    // The first move after frame i, or `end`.
    size_t next(size_t i, size_t end) {
        if (!am) return end;
        while (at < f.tremolo_move_count && f.tremolo_moves[at] <= i)
            ++at;
        return at < f.tremolo_move_count ? std::min<size_t>(f.tremolo_moves[at], end) : end;
    }
};

// A run of plain frames [i, end) of one channel or several side by side, whatever runs a
// frame: `frame(at, swapped)` runs frame `at` (swapped: each history's two values in each
// other's roles), `swap()` swaps them back, `step(at)` takes the plain step of the levels after
// frame `at` (true where a level reached its limit, which ends the run) and `retremolo(at)`
// the tremolo from frame `at` on (where `am`: a slot it reaches). Frames without a step run two
// at a time, so the histories' values swap roles instead of moving. With kSteps: where a rate
// of 10 or more steps (every few frames, in the fixed rows) each frame tests its row's keys, up
// to the tremolo's next move (the caller goes on from there); with only lower rates, the frames
// up to each step in the stretch's list (from `step_at` on) or the tremolo's next move run
// without a test. Returns the frame after the last one run.
template <bool kSteps, typename Frame, typename Swap, typename Step, typename Retremolo>
[[gnu::always_inline]] inline size_t run_plain(const Frames& f, size_t i, size_t end, uint64_t keys,
                                               size_t& step_at, bool am, Frame&& frame, Swap&& swap,
                                               Step&& step, Retremolo&& retremolo) {
    const auto run_free = [&](size_t to) __attribute__((always_inline)) {
#pragma GCC unroll 2
        for (; i + 2 <= to; i += 2) {
            frame(i, false);
            frame(i + 1, true);
        }
        if (i < to) {
            frame(i, false);
            swap();
            ++i;
        }
    };
    TremoloMoves moves{f, am};
    if constexpr (kSteps) {
        if ((keys & f.dense_step_keys) != 0) {
            for (end = moves.next(i, end); i < end; ++i) {
                frame(i, false);
                swap();
                if ((f.row_keys[f.row[i]] & keys) != 0 && step(i)) return i + 1;
            }
            return i;
        }
        for (size_t move = moves.next(i, end); i < end;) {
            run_free(next_step(f, step_at, i, move, keys));
            if (i == end) break;
            if (i == move) {
                retremolo(i);
                move = moves.next(i, end);
                continue;
            }
            frame(i, false);
            swap();
            if (step(i++)) break;
        }
        return i;
    }
    for (size_t move = moves.next(i, end);; move = moves.next(i, end)) {
        run_free(move);
        if (i == end) return i;
        retremolo(i);
    }
}

// The frames from i up to `end` (exclusive) in which neither slot's envelope moves but by a
// plain step of its level (no state changes, no restart): the phases step, and the
// attenuations change only where a level steps (a frame whose step keys include the segment's).
// Stops after a step that brings a level to its limit. Returns the frame after the last one
// run. `mod_sums` and `car_sums` are the sums the slots' outputs of frame 0 count in; a carrier
// that does not sound (kCarSounds false) adds nothing.
//
// Built for BMI2 (the target attribute; run only where the CPU has it): the shifts by counts
// held in registers leave their operands in place, which saves a copy for each.
template <bool kModulated, bool kFeedback, bool kSteps, bool kCarSounds>
[[gnu::target("bmi2")]] size_t plain_frames(Chain& c, const Frames& f, size_t i, size_t end,
                                            const Segment& g, int32_t* mod_sums,
                                            int32_t* car_sums) {
    // Both phases in one word, the carrier's in the high half: a stretch adds less than 2^30 to
    // a 19-bit phase (at most 1001 steps of under 2^20), so nothing carries from one into the
    // other.
    uint64_t phases = (uint64_t{c.car.phase} << 32) | c.mod.phase;
    const uint64_t steps_both = (uint64_t{g.inc_car} << 32) | g.inc_mod;
    int32_t last = c.last, prev = c.prev;
    int mod_level = c.mod.level, car_level = c.car.level;
    const int32_t fb_shift = c.fb_shift;
    uint64_t mod_shift = 9, car_shift = 41;  // the phase inputs: bits 18..9 of each half
    asm("" : "+r"(mod_shift), "+r"(car_shift));
    const uint16_t* mod_wave = c.mod.bare;
    const uint16_t* car_wave = c.car.bare;
    int mod_base = g.mod_base, car_base = g.car_base;
    const int16_t* mod_out = g.output + (attenuation_of(mod_level, mod_base) << 3);
    const int16_t* car_out = g.output + (attenuation_of(car_level, car_base) << 3);
    // One frame; `older` is the output two frames back, which becomes this frame's. Inlined
    // always: run from three places, it would else be a call a frame.
    const auto frame = [&](size_t at, int32_t newer, int32_t & older)
        __attribute__((always_inline)) {
        const auto fb = kFeedback ? static_cast<uint32_t>((newer + older) >> fb_shift) : 0u;
        const int32_t v =
            mod_out[mod_wave[(static_cast<uint32_t>(phases >> mod_shift) + fb) & 1023]];
        older = v;
        const uint32_t modulation = kModulated ? static_cast<uint32_t>(v) : 0u;
        const int32_t vc =
            car_out[car_wave[(static_cast<uint32_t>(phases >> car_shift) + modulation) & 1023]];
        phases += steps_both;
        if (!kModulated) mod_sums[at] += v & g.mod_sum_mask;
        car_sums[at] += kCarSounds ? vc : 0;
    };
    // The plain step of the levels after frame `at`, from the next one on; whether a level
    // reached its limit.
    const auto step = [&](size_t at) {
        const uint8_t* steps = steps_of(f, at);
        mod_level += steps[g.mod_key];
        car_level += steps[g.car_key];
        mod_out = g.output + (attenuation_of(mod_level, mod_base) << 3);
        car_out = g.output + (attenuation_of(car_level, car_base) << 3);
        return mod_level >= g.mod_limit || car_level >= g.car_limit;
    };
    // The tremolo from frame `at` on, where it moved.
    const auto retremolo = [&](size_t at) {
        mod_base = c.mod.ksl_tl + (f.tremolo[at] & c.mod.am);
        car_base = c.car.ksl_tl + (f.tremolo[at] & c.car.am);
        mod_out = g.output + (attenuation_of(mod_level, mod_base) << 3);
        car_out = g.output + (attenuation_of(car_level, car_base) << 3);
    };
    i = run_plain<kSteps>(
        f, i, end, g.keys, c.step_at, (c.mod.am | c.car.am) != 0,
        [&](size_t at, bool swapped) __attribute__((always_inline)) {
            if (swapped)
                frame(at, prev, last);
            else
                frame(at, last, prev);
        },
        [&] { std::swap(last, prev); }, step, retremolo);
    c.mod.phase = static_cast<uint32_t>(phases);
    c.car.phase = static_cast<uint32_t>(phases >> 32);
    c.mod.level = mod_level;
    c.car.level = car_level;
    c.last = last;
    c.prev = prev;
    return i;
}

using PlainFrames = size_t (*)(Chain&, const Frames&, size_t, size_t, const Segment&, int32_t*,
                               int32_t*);

template <size_t... I>
constexpr std::array<PlainFrames, sizeof...(I)> plain_frames_table(std::index_sequence<I...>) {
    return {plain_frames<(I & 8) != 0, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0>...};
}

PlainFrames plain_frames_for(bool modulated, bool feedback, bool steps, bool car_sounds) {
    static constexpr auto kAll = plain_frames_table(std::make_index_sequence<16>{});
    return kAll[(modulated ? 8u : 0u) | (feedback ? 4u : 0u) | (steps ? 2u : 0u) |
                (car_sounds ? 1u : 0u)];
}

// The level from which a settled slot that moves is no longer settled: the silent range, or
// the sustain level of a decay below it.
int settled_limit(const Op& x) {
    if (x.keyon && x.state == kDecay && x.level < 16 * x.sustain)
        return std::min(16 * x.sustain, 0x1f8);
    return 0x1f8;
}

// The frame after i where a run of plain frames must end, or `end`: the vibrato position's
// step, for a channel whose phase steps it changes (the tremolo's moves the runs take).
size_t vibrato_cut(const Chain& c, const Frames& f, size_t i, size_t end) {
    const bool changes = c.mod.inc_before != c.mod.inc_after || c.car.inc_before != c.car.inc_after;
    return changes && f.vibrato_step > i && f.vibrato_step < end ? f.vibrato_step : end;
}

// Whether both slots of a channel are settled: its frames can run as plain frames.
bool plain(const Chain& c) {
    return settled(c.mod) && settled(c.car);
}

// What the plain frames of a settled channel from frame i hold (up to its next cut).
Segment segment_of(const Chain& c, const Frames& f, size_t i, const int16_t* output) {
    const int16_t tremolo = f.tremolo[i];
    const bool after = i >= f.vibrato_step;
    const bool mod_moves = c.mod.level < 0x1f8, car_moves = c.car.level < 0x1f8;
    Segment g;
    g.output = output;
    g.mod_base = c.mod.ksl_tl + (tremolo & c.mod.am);
    g.car_base = c.car.ksl_tl + (tremolo & c.car.am);
    g.mod_key = mod_moves ? c.mod.rate_key[static_cast<size_t>(c.mod.state)] : kNoRateKey;
    g.car_key = car_moves ? c.car.rate_key[static_cast<size_t>(c.car.state)] : kNoRateKey;
    g.mod_limit = mod_moves ? settled_limit(c.mod) : 0x200;
    g.car_limit = car_moves ? settled_limit(c.car) : 0x200;
    g.inc_mod = after ? c.mod.inc_after : c.mod.inc_before;
    g.inc_car = after ? c.car.inc_after : c.car.inc_before;
    g.mod_sum_mask = mod_moves ? c.mod_sum_mask : 0;
    g.keys = 0;
    if (g.mod_key < kNoRateKey) g.keys |= uint64_t{1} << g.mod_key;
    if (g.car_key < kNoRateKey) g.keys |= uint64_t{1} << g.car_key;
    return g;
}

// Frames [i, end) of a channel in which both slots run and count (the middle frames): plain
// frames where both envelopes are settled, the whole rule elsewhere. `car_sums` is where the
// carrier's output of frame 0 counts (slots 15-17 count in the next frame's sum).
void middle_frames(Chain& c, const Frames& f, size_t i, size_t end, const int16_t* output,
                   int32_t* sums, int32_t* car_sums) {
    Notes ignored;
    while (i < end) {
        if (!plain(c)) {
            whole_frame(c, f, i, true, true, true, 0, &sums[i], &car_sums[i], output, ignored);
            ++i;
            continue;
        }
        const Segment g = segment_of(c, f, i, output);
        const PlainFrames run =
            plain_frames_for(c.modulation_mask != 0, c.mult != 0, (g.keys & f.any_step_keys) != 0,
                             c.car.level < 0x1f8);
        i = run(c, f, i, vibrato_cut(c, f, i, end), g, sums, car_sums);
    }
}

// Two or three FM channels whose carriers sound, through their plain frames side by side:
// their chains are independent, so each one's table loads overlap the others' (one chain alone
// waits on them). Stops where a channel's segment ends or a level reaches its limit. Channel
// j's modulator reads feedback where bit j of kFeedback is set, and its carrier counts a frame
// after the first channel's where bit j of kNext is (slots 15-17 count in the next frame's
// sum), so that one register addresses all (the chains' bases and histories outnumber the
// registers; each one reloaded costs an instruction).
template <uint32_t kFeedback, bool kSteps, uint32_t kNext, size_t N>
[[gnu::target("bmi2")]] size_t together_frames(const std::array<Chain*, N>& c, const Frames& f,
                                               size_t i, size_t end,
                                               const std::array<Segment, N>& g, int32_t* sums) {
    struct Run {
        uint64_t phases;      // as in plain_frames: the carrier's in the high half
        uint64_t increments;  // both phase steps, the same way
        int32_t last, prev, shift;
        int mod_level, car_level;
        const uint16_t *mod_wave, *car_wave;
        const int16_t *mod_out, *car_out;
        int mod_base, car_base;  // KSL, TL and the tremolo
        void outputs(const Segment& g) {
            mod_out = g.output + (attenuation_of(mod_level, mod_base) << 3);
            car_out = g.output + (attenuation_of(car_level, car_base) << 3);
        }
        // The tremolo from frame `at` on, where it moved.
        void retremolo(const Chain& c, const Segment& g, int16_t tremolo) {
            mod_base = c.mod.ksl_tl + (tremolo & c.mod.am);
            car_base = c.car.ksl_tl + (tremolo & c.car.am);
            outputs(g);
        }
        // The plain step of the levels after frame `at`; whether a level reached its limit.
        bool step(const Segment& g, const uint8_t* steps) {
            mod_level += steps[g.mod_key];
            car_level += steps[g.car_key];
            outputs(g);
            return mod_level >= g.mod_limit || car_level >= g.car_limit;
        }
    };
    constexpr auto kChannelsHere = std::make_index_sequence<N>{};
    // fn(std::integral_constant<size_t, J>) for each channel J, in order, inlined.
    const auto each = [&](auto&& fn) __attribute__((always_inline)) {
        [&]<size_t... J>(std::index_sequence<J...>) __attribute__((always_inline)) {
            (fn(std::integral_constant<size_t, J>{}), ...);
        }
        (kChannelsHere);
    };
    std::array<Run, N> r;
    each([&](auto j) __attribute__((always_inline)) {
        const Chain& x = *c[j];
        r[j] = Run{(uint64_t{x.car.phase} << 32) | x.mod.phase,
                   (uint64_t{g[j].inc_car} << 32) | g[j].inc_mod,
                   x.last,
                   x.prev,
                   x.fb_shift,
                   x.mod.level,
                   x.car.level,
                   x.mod.bare,
                   x.car.bare,
                   nullptr,
                   nullptr,
                   g[j].mod_base,
                   g[j].car_base};
        r[j].outputs(g[j]);
    });
    // One frame of a channel; `older` is its output two frames back, which becomes this one's.
    // The phase inputs, bits 18..9 of each half, by rotations: BMI2's rorx takes its count as
    // an immediate and leaves its operand in place, so no register holds a count. It and `all`
    // are inlined always: run from three places, they would else be calls.
    const auto frame = [](Run & x, bool feedback, int32_t newer, int32_t& older, int32_t* into)
        __attribute__((always_inline)) {
        const auto fb = feedback ? static_cast<uint32_t>((newer + older) >> x.shift) : 0u;
        const int32_t v =
            x.mod_out[x.mod_wave[(static_cast<uint32_t>(std::rotr(x.phases, 9)) + fb) & 1023]];
        older = v;
        *into += x.car_out[x.car_wave[(static_cast<uint32_t>(std::rotr(x.phases, 41)) +
                                       static_cast<uint32_t>(v)) &
                                      1023]];
        x.phases += x.increments;
    };
    const auto all = [&](size_t at, bool swapped) __attribute__((always_inline)) {
        each([&](auto j) __attribute__((always_inline)) {
            constexpr bool kFeeds = ((kFeedback >> j) & 1) != 0;
            int32_t* into = &sums[at + ((kNext >> j) & 1)];
            if (swapped)
                frame(r[j], kFeeds, r[j].prev, r[j].last, into);
            else
                frame(r[j], kFeeds, r[j].last, r[j].prev, into);
        });
    };
    uint64_t keys = 0;
    int am = 0;
    for (size_t j = 0; j < N; ++j) {
        keys |= g[j].keys;
        am |= c[j]->mod.am | c[j]->car.am;
    }
    i = run_plain<kSteps>(
        f, i, end, keys, c[0]->step_at, am != 0, all,
        [&] {
            for (Run& x : r)
                std::swap(x.last, x.prev);
        },
        [&](size_t at) {
            const uint8_t* steps = steps_of(f, at);
            bool limit = false;
            for (size_t j = 0; j < N; ++j)
                limit |= r[j].step(g[j], steps);
            return limit;
        },
        [&](size_t at) {
            for (size_t j = 0; j < N; ++j)
                r[j].retremolo(*c[j], g[j], f.tremolo[at]);
        });
    for (size_t j = 0; j < N; ++j) {
        Chain& x = *c[j];
        x.mod.phase = static_cast<uint32_t>(r[j].phases);
        x.car.phase = static_cast<uint32_t>(r[j].phases >> 32);
        x.mod.level = r[j].mod_level;
        x.car.level = r[j].car_level;
        x.last = r[j].last;
        x.prev = r[j].prev;
    }
    return i;
}

template <size_t N>
using TogetherFrames = size_t (*)(const std::array<Chain*, N>&, const Frames&, size_t, size_t,
                                  const std::array<Segment, N>&, int32_t*);

// The variants for N channels by index: feedback bits 0..N-1, steps bit N, the next-frame bits
// of channels 1..N-1 from bit N + 1 (channel 0's is 0).
template <size_t N, size_t... I>
constexpr std::array<TogetherFrames<N>, sizeof...(I)> together_frames_table(
    std::index_sequence<I...>) {
    constexpr uint32_t kAll = (1u << N) - 1;
    return {
        together_frames<I & kAll, ((I >> N) & 1) != 0, static_cast<uint32_t>(I >> N) & ~1u, N>...};
}

template <size_t N>
TogetherFrames<N> together_frames_for(uint32_t feedback, bool steps, uint32_t next) {
    static constexpr auto kAll =
        together_frames_table<N>(std::make_index_sequence<1u << (2 * N)>{});
    return kAll[feedback | (steps ? 1u << N : 0u) | (next << N)];
}

// The middle frames [i, end) of two or three channels: side by side while all run plain frames
// (FM, carriers sounding), then the first two side by side and the third on its own, or each on
// its own, from where they left off. `car_sums[j]` is where channel j's carrier output of frame
// 0 counts (car_sums_of), in the order of the channels.
template <size_t N>
void middle_together(const std::array<Chain*, N>& c, const Frames& f, size_t i, size_t end,
                     const int16_t* output, int32_t* sums,
                     const std::array<int32_t*, N>& car_sums) {
    const auto together = [](const Chain& x) {
        return x.modulation_mask != 0 && x.car.level < 0x1f8 && plain(x);
    };
    while (i < end &&
           std::all_of(c.begin(), c.end(), [&](const Chain* x) { return together(*x); })) {
        std::array<Segment, N> g;
        size_t stop = end;
        uint64_t keys = 0;
        uint32_t feedback = 0, next = 0;
        for (size_t j = 0; j < N; ++j) {
            g[j] = segment_of(*c[j], f, i, output);
            stop = std::min(stop, vibrato_cut(*c[j], f, i, end));
            keys |= g[j].keys;
            feedback |= (c[j]->mult != 0 ? 1u : 0u) << j;
            next |= (car_sums[j] != car_sums[0] ? 1u : 0u) << j;
        }
        const TogetherFrames<N> run =
            together_frames_for<N>(feedback, (keys & f.any_step_keys) != 0, next);
        i = run(c, f, i, stop, g, car_sums[0]);
    }
    for (Chain* x : c)
        x->step_at = c[0]->step_at;
    if constexpr (N == 3) {
        middle_together<2>({c[0], c[1]}, f, i, end, output, sums, {car_sums[0], car_sums[1]});
        middle_frames(*c[2], f, i, end, output, sums, car_sums[2]);
    } else {
        for (size_t j = 0; j < N; ++j)
            middle_frames(*c[j], f, i, end, output, sums, car_sums[j]);
    }
}

// Frames of a stretch before the vibrato step and from it.
struct Steps {
    uint32_t before, after;
};

// How many of the frames a..b come before frame vs and how many from it.
Steps steps_in(size_t a, size_t b, size_t vs) {
    const size_t split = std::clamp(vs, a, b + 1);
    return {static_cast<uint32_t>(split - a), static_cast<uint32_t>(b + 1 - split)};
}

// The history chain of an idle modulator in its frames a..b in general, and its last entry.
[[gnu::noinline]] uint32_t idle_history(const uint16_t* wave, uint32_t phase, uint32_t inc_before,
                                        uint32_t inc_after, int32_t mult, int32_t first_mult,
                                        size_t a, size_t b, size_t vs, int32_t& last,
                                        int32_t& prev) {
    const auto mult_at = [&](size_t i) { return i == 0 ? first_mult : mult; };
    const auto input = [&](size_t i) {
        const Steps st = steps_in(a, i - 1, vs);  // the frames a..i-1 stepped before frame i
        return ((phase + st.before * inc_before + st.after * inc_after) >> 9) & 1023;
    };
    const auto free = [&](size_t i) {
        const uint32_t x = input(i);
        return mult_at(i) == 0 || ((wave[x] ^ wave[(x + 1023) & 1023]) >> 15) == 0;
    };
    size_t from = a;
    if (b >= a + 2) {
        bool later_free = free(b - 1);
        for (size_t i = b - 1; i > a; --i) {
            const bool here_free = free(i - 1);
            if (here_free && later_free) {
                from = i - 1;
                break;
            }
            later_free = here_free;
        }
    }
    uint32_t e = 0;
    for (size_t i = from; i <= b; ++i) {
        const auto fb = static_cast<uint32_t>(((last + prev) * mult_at(i)) >> 16);
        e = wave[(input(i) + fb) & 1023];
        prev = last;
        last = -static_cast<int32_t>(e >> 15);
    }
    return e;
}

// An idle channel carried over the stretch: its modulator's frames a..b (`mod_steps` of them
// before the vibrato step and from it), its carrier's `car_steps` ending at cb, where its table
// entry is noted for the pipe (where `car_entry`). The modulator's output is the sign of the
// waveform at its phase input (the attenuation shifts the whole magnitude out), and the history
// matters only in a frame where that sign differs from the one a step before (a sine's phase
// input 0 or 512, with feedback): from two frames in a row that do not read it, the outputs and
// so the history are known whatever came before. The chain runs from such a pair (ending
// before frame b, so that frame b's table entry, whose gate the history can move, is exact) or
// from frame a with the history the stretch began with.
void idle_channel(Opl2State& s, const SteadyPlan& p, const uint16_t* sine, const Frames& f,
                  size_t k, size_t a, size_t b, Steps mod_steps, size_t cb, Steps car_steps,
                  bool car_entry, Notes& notes) {
    const size_t j = kModulatorSlot[k];
    const size_t vs = f.vibrato_step;
    const uint16_t* wave = p.wave[j];
    const uint32_t inc_before = f.increment[j], inc_after = f.increment_after[j];
    const uint32_t mod_end =
        s.phase[j] + mod_steps.before * inc_before + mod_steps.after * inc_after;
    const uint32_t in_b = mod_end - (b >= vs ? inc_after : inc_before);  // frame b's phase
    const uint32_t x = (in_b >> 9) & 1023;
    const uint32_t level = p.feedback[k];
    const uint32_t first = k == 3 ? s.fb_pipe[1] : k == 4 ? s.fb_pipe[0] : level;
    int32_t last, prev;
    uint32_t e;
    if (b >= a + 2 && wave != sine) {
        // No sign outside the sine: the outputs are 0, and so the history two frames on.
        last = prev = 0;
        e = wave[x];
    } else if (b >= a + 1 && (level | first) == 0) {
        // No feedback: each output is the sign at its phase input alone.
        e = wave[x];
        last = -static_cast<int32_t>(e >> 15);
        const uint32_t in_before = in_b - (b - 1 >= vs ? inc_after : inc_before);
        prev = -static_cast<int32_t>(wave[(in_before >> 9) & 1023] >> 15);
    } else {
        last = sign_extend13(s.fb_last[k]);
        prev = sign_extend13(s.fb_prev[k]);
        e = idle_history(wave, s.phase[j], inc_before, inc_after, level ? 1 << (7 + level) : 0,
                         first ? 1 << (7 + first) : 0, a, b, vs, last, prev);
    }
    s.fb_last[k] = static_cast<uint16_t>(last & 0x1fff);
    s.fb_prev[k] = static_cast<uint16_t>(prev & 0x1fff);
    s.phase[j] = mod_end & 0x7ffff;
    notes.mod_entry = e;
    notes.mod_in = x;
    notes.modulation = last & (p.connect[k] ? 0 : 1023);
    // The carrier: its phase, and its table entry in its last frame, for the pipe.
    const size_t c = j + 3;
    const uint32_t car_end =
        s.phase[c] + car_steps.before * f.increment[c] + car_steps.after * f.increment_after[c];
    s.phase[c] = car_end & 0x7ffff;
    if (car_entry) {
        const uint32_t in = car_end - (cb >= vs ? f.increment_after[c] : f.increment[c]);
        notes.car_input = ((in >> 9) & 1023) + static_cast<uint32_t>(notes.modulation);
        notes.car_entry = p.wave[c][notes.car_input & 1023];
    }
    // Released to the bottom: the attenuation is held at 511 whatever KSL, TL and tremolo add.
    notes.car_att = 0x1ff;
}

// The sums a channel's carrier output of frame 0 counts in: slots 15-17 count in the next
// frame's.
int32_t* car_sums_of(int32_t* sums, size_t k) {
    return k >= 6 ? sums + 1 : sums;
}

}  // namespace

uint32_t idle_channels(const Opl2State& s, const SteadyPlan& p) {
    uint32_t idle = 0;
    for (size_t k = 0; k < kChannels; ++k) {
        const size_t j = kModulatorSlot[k];
        bool down = true;
        for (const size_t slot : {j, j + 3})
            down &= !p.keyon[slot] && s.eg_state[slot] == kRelease && s.eg_level[slot] == 0x1ff;
        idle |= (down ? 1u : 0u) << k;
    }
    return idle;
}

uint64_t plain_rate_keys(const SteadyPlan& p, uint32_t idle) {
    uint64_t keys = 0;
    for (uint32_t todo = ~idle & 0x1ffu; todo != 0; todo &= todo - 1) {
        const size_t j = kModulatorSlot[static_cast<size_t>(std::countr_zero(todo))];
        for (const size_t slot : {j, j + 3})
            for (const size_t state : {kDecay, kSustain, kRelease})
                if (const uint8_t key = p.rate_key[slot][state]; key < kNoRateKey)
                    keys |= uint64_t{1} << key;
    }
    return keys;
}

void run_narrow(Opl2State& s, const SteadyPlan& p, const Tables& tab, const Frames& f, size_t n,
                uint32_t idle, int32_t* sums, PipeBits& pipe) {
    const int16_t* output = tab.output.data();
    std::array<Notes, kChannels> notes;
    const uint16_t* sine = tab.wave[0].data();
    // Slots 0-4 run frames 1..n, 5-17 frames 0..n-1; carriers 3 and 4 of frame n only up to the
    // pipe, slots 15-17 count in the next frame's sum.
    const Steps early = steps_in(0, n - 1, f.vibrato_step), late = steps_in(1, n, f.vibrato_step);
    for (uint32_t todo = idle; todo != 0; todo &= todo - 1) {
        const auto k = static_cast<size_t>(std::countr_zero(todo));
        if (k < 2)
            idle_channel(s, p, sine, f, k, 1, n, late, n, late, true, notes[k]);
        else if (k == 2)
            idle_channel(s, p, sine, f, k, 1, n, late, n - 1, early, false, notes[k]);
        else
            idle_channel(s, p, sine, f, k, 0, n - 1, early, n - 1, early, k >= 6, notes[k]);
    }
    // The playing channels: their first frames by the whole rule where they need it, the middle
    // frames up to three channels at a time where they share them (channels 0-2 frames 1..n-1,
    // 3-8 frames 1..n-2), then their last frames.
    const auto start = [&](size_t k, Chain& c) {
        const size_t j = kModulatorSlot[k];
        c.mod = load_op(s, p, tab, f, j);
        c.car = load_op(s, p, tab, f, j + 3);
        c.last = sign_extend13(s.fb_last[k]);
        c.prev = sign_extend13(s.fb_prev[k]);
        const uint32_t level = p.feedback[k];
        const uint32_t first = k == 3 ? s.fb_pipe[1] : k == 4 ? s.fb_pipe[0] : level;
        c.mult = level ? 1 << (7 + level) : 0;
        c.fb_shift = level ? 9 - static_cast<int32_t>(level) : 0;
        c.first_mult = first ? 1 << (7 + first) : 0;
        c.modulation_mask = p.connect[k] ? 0 : 1023;
        c.mod_sum_mask = p.connect[k] ? -1 : 0;
        if (k == 2)
            whole_frame(c, f, 0, false, true, true, s.op_mod, nullptr, &sums[0], output, notes[k]);
        else if (k > 2)
            whole_frame(c, f, 0, true, true, true, 0, &sums[0], &car_sums_of(sums, k)[0], output,
                        notes[k]);
    };
    const auto finish = [&](size_t k, Chain& c) {
        if (k < 2)
            whole_frame(c, f, n, true, true, false, 0, &sums[n], nullptr, output, notes[k]);
        else if (k == 2)
            whole_frame(c, f, n, true, false, false, 0, &sums[n], nullptr, output, notes[k]);
        else if (n > 1)
            whole_frame(c, f, n - 1, true, true, true, 0, &sums[n - 1],
                        &car_sums_of(sums, k)[n - 1], output, notes[k]);
        const size_t j = kModulatorSlot[k];
        store_op(c.mod, s, j);
        store_op(c.car, s, j + 3);
        s.fb_last[k] = static_cast<uint16_t>(c.last & 0x1fff);
        s.fb_prev[k] = static_cast<uint16_t>(c.prev & 0x1fff);
    };
    const auto middle_end = [n](size_t k) { return k < 3 ? n : n > 1 ? n - 1 : 1; };
    // Up to three playing channels of the same frames at a time (0-2, or of 3-8).
    for (uint32_t todo = ~idle & 0x1ffu; todo != 0;) {
        std::array<size_t, 3> k{};
        size_t count = 0;
        const bool low = std::countr_zero(todo) < 3;
        for (; count < 3 && todo != 0 && (std::countr_zero(todo) < 3) == low; todo &= todo - 1)
            k[count++] = static_cast<size_t>(std::countr_zero(todo));
        std::array<Chain, 3> chains;
        for (size_t j = 0; j < count; ++j)
            start(k[j], chains[j]);
        const size_t end = middle_end(k[0]);
        if (count == 3)
            middle_together<3>(
                {&chains[0], &chains[1], &chains[2]}, f, 1, end, output, sums,
                {car_sums_of(sums, k[0]), car_sums_of(sums, k[1]), car_sums_of(sums, k[2])});
        else if (count == 2)
            middle_together<2>({&chains[0], &chains[1]}, f, 1, end, output, sums,
                               {car_sums_of(sums, k[0]), car_sums_of(sums, k[1])});
        else
            middle_frames(chains[0], f, 1, end, output, sums, car_sums_of(sums, k[0]));
        for (size_t j = count; j-- > 0;)
            finish(k[j], chains[j]);
    }
    // Kept for a BDh or 08h write to run slot 4's last cycle again.
    s.slot4_eg_state = static_cast<uint8_t>(notes[1].car_state_before);
    s.slot4_eg_level = static_cast<uint16_t>(notes[1].car_level_before);
    s.op_mod = static_cast<uint16_t>(notes[2].modulation);
    // Outside rhythm mode the hi-hat bits come from slot 13's phase input of the last frame.
    s.hh_bits = hi_hat_bits(notes[7].mod_in << 9);

    // What the pipe registers keep: slots 15-17 of frame n-1, slots 0-4 of frame n.
    const auto note = [&pipe](int j, uint32_t entry, bool muted) {
        const int bit = pipe_bit(j);
        pipe.gate_sign |= (entry >> 14) << (2 * bit);
        pipe.mute |= (muted ? 1u : 0u) << bit;
    };
    note(15, notes[6].car_entry, notes[6].car_mute);
    note(16, notes[7].car_entry, notes[7].car_mute);
    note(17, notes[8].car_entry, notes[8].car_mute);
    note(0, notes[0].mod_entry, notes[0].mod_mute);
    note(1, notes[1].mod_entry, notes[1].mod_mute);
    note(2, notes[2].mod_entry, notes[2].mod_mute);
    note(3, notes[0].car_entry, notes[0].car_mute);
    note(4, notes[1].car_entry, notes[1].car_mute);
    // Slot 3's exponent stage, slot 4's log-sine stage and attenuation.
    uint32_t a =
        log_sine_stage(tab, notes[0].car_input) + (static_cast<uint32_t>(notes[0].car_att) << 3);
    if (a & 4096) a = 4095;
    s.op_exp = tab.exponent[a & 255];
    s.op_shift = static_cast<uint8_t>((a >> 8) & 15);
    s.op_logsin = log_sine_stage(tab, notes[1].car_input);
    s.eg_out = static_cast<uint16_t>(notes[1].car_att);
}

}  // namespace voxar::chips::opl2

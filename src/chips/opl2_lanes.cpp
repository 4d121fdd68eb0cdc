// The nine channels side by side in SIMD lanes through a stretch of steady samples in rhythm
// mode (outside it the narrow path runs them): lane c of the modulator side holds channel c's
// modulator, of the carrier side its carrier. The stretch
// runs stage by stage over all its frames: the envelope steps, the phase steps, the modulators
// frame by frame with their feedback, then the carriers with their modulation. Everything but
// the 19-bit phases fits 16-bit lanes, so a side is one AVX2 register; the operators' table
// lookups are scalar (gathers cost several times more than the loads on the machine measured).
// The lanes reproduce the slot cycles' arithmetic exactly; only the order differs.
//
// Built for AVX2 and BMI2 (its shifts by a register) function by function (the target
// attribute), so that the rest of the library keeps the x86-64 baseline; run only where the CPU
// has both (steady_blocks_available).
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "chips/opl2_block.h"
#include "chips/opl2_operator.h"

namespace voxar::chips::opl2 {

namespace {

using H = int16_t __attribute__((vector_size(32)));  // 16 x 16 bits: one AVX2 register
using D = int32_t __attribute__((vector_size(32)));  // 8 x 32 bits: half the lanes
constexpr size_t kUsed = kChannels;                  // lanes 9-15 idle padding
// Idle channels a stretch must have for their operators to be left out of its frames.
constexpr int kFewIdle = 3;

constexpr std::array<size_t, kChannels> kModulatorSlot = {0, 1, 2, 6, 7, 8, 12, 13, 14};

// The envelope states as lane values.
constexpr int16_t kAttackLane = kAttack, kDecayLane = kDecay, kSustainLane = kSustain,
                  kReleaseLane = kRelease;

#define VOXAR_LANES [[gnu::target("avx2,bmi2"), gnu::always_inline]] inline
// The same for a lambda, after its parameters.
#define VOXAR_LANES_LAMBDA __attribute__((target("avx2,bmi2"), always_inline))

// fn(std::integral_constant<size_t, K>) for the K = count, 0 <= count <= kMost: one fold over
// an index sequence, so that a list's length becomes a template argument in one place.
template <size_t kMost, typename Fn>
VOXAR_LANES void with_count(size_t count, Fn&& fn) {
    [&]<size_t... K>(std::index_sequence<K...>) VOXAR_LANES_LAMBDA {
        ((count == K ? fn(std::integral_constant<size_t, K>{}) : void()), ...);
    }
    (std::make_index_sequence<kMost + 1>{});
}

// The vectors are passed by reference throughout: by value they would change the calling
// convention between AVX2 code and the baseline.

VOXAR_LANES __m256i raw(const H& v) {
    return __builtin_bit_cast(__m256i, v);
}
VOXAR_LANES __m256i raw(const D& v) {
    return __builtin_bit_cast(__m256i, v);
}

// A bit per lane of a mask of -1 and 0.
VOXAR_LANES uint32_t lane_bits(const H& mask) {
    const __m128i bytes =
        _mm_packs_epi16(_mm256_castsi256_si128(raw(mask)), _mm256_extracti128_si256(raw(mask), 1));
    return static_cast<uint32_t>(_mm_movemask_epi8(bytes));
}

// The low and high eight lanes widened to 32 bits (sign-extended).
VOXAR_LANES void widen(const H& v, D& lo, D& hi) {
    lo = __builtin_bit_cast(D, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(raw(v))));
    hi = __builtin_bit_cast(D, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(raw(v), 1)));
}

// Sixteen 32-bit lanes below 32768 narrowed to 16 bits, in order.
VOXAR_LANES void narrow(const D& lo, const D& hi, H& v) {
    const __m256i packed = _mm256_packus_epi32(raw(lo), raw(hi));  // in 128-bit halves
    v = __builtin_bit_cast(H, _mm256_permute4x64_epi64(packed, 0xd8));
}

// One side (modulators or carriers) of the nine channels: what the slots read of the plan and
// what moves.
struct Side {
    H ksl_tl, am, sustain, keyon;  // keyon -1 or 0
    H level, state;
    D phase_lo, phase_hi;  // lanes 0-7 and 8-15
    D increment_lo, increment_hi, increment_after_lo, increment_after_hi;
    std::array<uint8_t, 16> rate_key;  // of the current state
    // The rate key as a byte shuffle into 16-byte quarters of a row of step masks: the index
    // in the low byte of each lane (the high byte picks zero), and which quarter it is in.
    H rate_index, quarter0, quarter1, quarter2, quarter3;
    std::array<std::array<uint8_t, 4>, 16> rate_keys;
    H attack_max_lane;  // -1 where the attack rate plus key scaling reaches 15
};

// Lane k's rate key in its shuffle form (rate key 64, none, is in no quarter: mask 0).
VOXAR_LANES void set_rate_key(Side& x, size_t k, uint8_t rate_key) {
    x.rate_key[k] = rate_key;
    x.rate_index[k] = static_cast<int16_t>(0x8000 | (rate_key & 15));
    const int quarter = rate_key >> 4;
    x.quarter0[k] = static_cast<int16_t>(quarter == 0 ? -1 : 0);
    x.quarter1[k] = static_cast<int16_t>(quarter == 1 ? -1 : 0);
    x.quarter2[k] = static_cast<int16_t>(quarter == 2 ? -1 : 0);
    x.quarter3[k] = static_cast<int16_t>(quarter == 3 ? -1 : 0);
}

// A side's nine slots of an 18-slot field, widened to 32 bits: `a` slots 0-7, `b` 8-15, `c` 16
// and 17 (lanes 0 and 1). `lo` gets lanes 0-7, `hi` lane 8 (the rest 0): the modulators' slots
// 0, 1, 2, 6, 7, 8, 12, 13, 14, or the carriers' (each three slots on).
VOXAR_LANES void side_slots(const __m256i& a, const __m256i& b, const __m256i& c, bool carriers,
                            D& lo, D& hi) {
    if (!carriers) {
        const __m256i from_a =
            _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(0, 1, 2, 6, 7, 0, 0, 0));
        const __m256i from_b =
            _mm256_permutevar8x32_epi32(b, _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 4, 5));
        lo = __builtin_bit_cast(D, _mm256_blend_epi32(from_a, from_b, 0xe0));
        hi = __builtin_bit_cast(D, _mm256_permutevar8x32_epi32(b, _mm256_set1_epi32(6)));
    } else {
        const __m256i from_a =
            _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(3, 4, 5, 0, 0, 0, 0, 0));
        const __m256i from_b =
            _mm256_permutevar8x32_epi32(b, _mm256_setr_epi32(0, 0, 0, 1, 2, 3, 7, 0));
        const __m256i from_c =
            _mm256_permutevar8x32_epi32(c, _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0));
        lo = __builtin_bit_cast(
            D, _mm256_blend_epi32(_mm256_blend_epi32(from_a, from_b, 0x78), from_c, 0x80));
        hi = __builtin_bit_cast(D, _mm256_permutevar8x32_epi32(c, _mm256_set1_epi32(1)));
    }
    hi &= D{-1};  // lane 8 only
}

// The same from 18 (or more) 16-bit, 8-bit or 32-bit values, as 16-bit lanes or two halves.
VOXAR_LANES H side_lanes16(const uint16_t* v, bool carriers) {
    const __m256i a = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
    const __m256i b =
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 8)));
    uint32_t last2;
    std::memcpy(&last2, v + 16, sizeof last2);
    const __m256i c = _mm256_cvtepi16_epi32(_mm_cvtsi32_si128(static_cast<int>(last2)));
    D lo, hi;
    side_slots(a, b, c, carriers, lo, hi);
    return __builtin_bit_cast(H,
                              _mm256_permute4x64_epi64(_mm256_packs_epi32(raw(lo), raw(hi)), 0xd8));
}
VOXAR_LANES H side_lanes8(const uint8_t* v, bool carriers) {
    uint64_t first8, next8;
    uint16_t last2;
    std::memcpy(&first8, v, sizeof first8);
    std::memcpy(&next8, v + 8, sizeof next8);
    std::memcpy(&last2, v + 16, sizeof last2);
    const __m256i a = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<int64_t>(first8)));
    const __m256i b = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<int64_t>(next8)));
    const __m256i c = _mm256_cvtepu8_epi32(_mm_cvtsi32_si128(last2));
    D lo, hi;
    side_slots(a, b, c, carriers, lo, hi);
    return __builtin_bit_cast(H,
                              _mm256_permute4x64_epi64(_mm256_packs_epi32(raw(lo), raw(hi)), 0xd8));
}
VOXAR_LANES void side_lanes32(const uint32_t* v, bool carriers, D& lo, D& hi) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 8));
    const __m256i c =
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + 16)));
    side_slots(a, b, c, carriers, lo, hi);
}

[[gnu::target("avx2,bmi2")]] void load_side(Side& x, const Opl2State& s, const SteadyPlan& p,
                                            const Frames& f, size_t offset) {
    static_assert(sizeof(p.rate_key[0]) == 4 && sizeof(p.ksl_tl_lanes) >= 18 * 2);
    const bool carriers = offset != 0;
    H lane{};
    for (size_t k = 0; k < 16; ++k)
        lane[k] = static_cast<int16_t>(k);
    const H used = lane < static_cast<int16_t>(kUsed);
    const auto lanes16 = [&](const void* v) VOXAR_LANES_LAMBDA {
        return side_lanes16(static_cast<const uint16_t*>(v), carriers);
    };
    x.ksl_tl = lanes16(&p.ksl_tl_lanes);
    x.am = lanes16(&p.am_lanes);
    x.sustain = lanes16(&p.sustain_lanes);
    x.keyon = side_lanes8(p.keyon.data(), carriers) != 0;
    x.attack_max_lane = side_lanes8(p.attack_max.data(), carriers) != 0;
    // The padding lanes 9-15: released to the bottom, no key, no rate (in no quarter).
    x.level = used ? lanes16(s.eg_level.data()) : H{} + 0x1ff;
    x.state = used ? side_lanes8(s.eg_state.data(), carriers) : H{} + kReleaseLane;
    // Each lane's rate keys of its four states (a byte each), and the one of its state now.
    std::array<uint32_t, kSlots> keys;
    std::memcpy(keys.data(), p.rate_key.data(), sizeof keys);
    D keys_lo, keys_hi, state_lo, state_hi;
    side_lanes32(keys.data(), carriers, keys_lo, keys_hi);
    keys_hi = (D{0, -1, -1, -1, -1, -1, -1, -1} & (0x01010101 * kNoRateKey)) | keys_hi;
    std::memcpy(&x.rate_keys[0], &keys_lo, sizeof keys_lo);
    std::memcpy(&x.rate_keys[8], &keys_hi, sizeof keys_hi);
    widen(x.state, state_lo, state_hi);
    const D now_lo =
        __builtin_bit_cast(D, _mm256_srlv_epi32(raw(keys_lo), raw(state_lo << 3))) & 0xff;
    const D now_hi =
        __builtin_bit_cast(D, _mm256_srlv_epi32(raw(keys_hi), raw(state_hi << 3))) & 0xff;
    H key;
    narrow(now_lo, now_hi, key);
    for (size_t k = 0; k < 16; ++k)
        x.rate_key[k] = static_cast<uint8_t>(key[k]);
    x.rate_index = (key & 15) | static_cast<int16_t>(0x8000);
    const H quarter = key >> 4;
    x.quarter0 = quarter == 0;
    x.quarter1 = quarter == 1;
    x.quarter2 = quarter == 2;
    x.quarter3 = quarter == 3;
    side_lanes32(s.phase.data(), carriers, x.phase_lo, x.phase_hi);
    side_lanes32(f.increment, carriers, x.increment_lo, x.increment_hi);
    side_lanes32(f.increment_after, carriers, x.increment_after_lo, x.increment_after_hi);
}

[[gnu::target("avx2,bmi2")]] void store_side(const Side& x, Opl2State& s, size_t offset) {
    alignas(32) std::array<int32_t, 16> phase;
    std::memcpy(&phase[0], &x.phase_lo, sizeof x.phase_lo);
    std::memcpy(&phase[8], &x.phase_hi, sizeof x.phase_hi);
    for (size_t c = 0; c < kUsed; ++c) {
        const size_t j = kModulatorSlot[c] + offset;
        s.eg_level[j] = static_cast<uint16_t>(x.level[c]);
        s.eg_state[j] = static_cast<uint8_t>(x.state[c]);
        s.phase[j] = static_cast<uint32_t>(phase[c]);
    }
}

// The step masks of the lanes' rate keys in a row of masks: a byte shuffle in each quarter.
VOXAR_LANES H step_masks(const Side& x, const uint8_t* steps) {
    const __m256i index = raw(x.rate_index);
    H mask{};
    const std::array<const H*, 4> quarters = {&x.quarter0, &x.quarter1, &x.quarter2, &x.quarter3};
    for (size_t q = 0; q < 4; ++q) {
        const __m256i row = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 16 * q)));
        mask |= __builtin_bit_cast(H, _mm256_shuffle_epi8(row, index)) & *quarters[q];
    }
    return mask;
}

// The output attenuation of a side's levels with KSL, TL and the tremolo, 511 at most.
VOXAR_LANES H output_attenuation(const Side& x, int16_t tremolo) {
    const H base = x.ksl_tl + ((H{} + tremolo) & x.am);
    const H total = x.level + (base & 0x1ff);
    return ((base | total) & 0x200) != 0 ? H{} + 0x1ff : total;
}

// The envelope steps of one side in a frame, the rule of steady_envelopes: `att` the output
// attenuation from the level before the step, `mute` the output gate, `edge` an attack begun
// from release (the phase restarts). Lanes outside `active` keep their state.
VOXAR_LANES void envelopes(Side& x, const H& active, const uint8_t* steps, int16_t tremolo, H& att,
                           H& mute, H& edge) {
    att = output_attenuation(x, tremolo);
    const H mask = step_masks(x, steps);
    const H silent = x.level >= 0x1f8;
    const H hold = (x.state == kDecayLane) & ((x.level >> 4) == x.sustain);
    H next_state = x.keyon ? (hold ? H{} + kSustainLane : x.state) : H{} + kReleaseLane;
    H next_level = silent ? H{} + 0x1ff : x.level + (hold ? H{} : mask);
    mute = silent;
    edge = H{};
    // A slot in attack or keyed on from release: the general rule of steady_attack_step, in
    // lanes (its step mask is the attack rate's, which `mask` holds for a slot in attack; one
    // keyed on from release takes no step).
    const H attack = x.state == kAttackLane;
    const H key_on = x.keyon & (x.state == kReleaseLane);
    const H special = active & (attack | key_on);
    if (lane_bits(special) != 0) {
        const H zero = x.level == 0;
        const H a_state = key_on    ? H{} + kAttackLane
                          : x.keyon ? (zero ? H{} + kDecayLane : H{} + kAttackLane)
                                    : H{} + kReleaseLane;
        const H exponential = attack & x.keyon & ~x.attack_max_lane & ~zero;
        const H a_mute = ~attack & ((x.level & 0x1f8) == 0x1f8) & ~key_on;
        const H a_base = a_mute ? H{} + 0x1ff : ((key_on & x.attack_max_lane) ? H{} : x.level);
        const H add = exponential ? ~x.level >> 1 : H{};  // negative: the attack closes in
        const H delta = ((mask & 1) != 0 ? add >> 2 : H{}) | ((mask & 2) != 0 ? add >> 1 : H{}) |
                        ((mask & 4) != 0 ? add : H{});
        next_state = special ? a_state : next_state;
        next_level = special ? (a_base + delta) & 0x1ff : next_level;
        mute = special ? a_mute : mute;
        edge = special & key_on;
    }
    x.level = active ? next_level : x.level;
    const H changed = active & (next_state != x.state);
    x.state = active ? next_state : x.state;
    for (uint32_t todo = lane_bits(changed); todo != 0; todo &= todo - 1) {
        const auto k = static_cast<size_t>(std::countr_zero(todo));
        set_rate_key(x, k, x.rate_keys[k][static_cast<size_t>(x.state[k])]);
    }
}

// The phase steps of one side; `in` gets the operator's phase input (before the step).
VOXAR_LANES void phases(Side& x, const H& active, bool after, const H& edge, H& in) {
    D active_lo, active_hi, edge_lo, edge_hi;
    widen(active, active_lo, active_hi);
    widen(edge, edge_lo, edge_hi);
    narrow((x.phase_lo >> 9) & 1023, (x.phase_hi >> 9) & 1023, in);
    const D& inc_lo = after ? x.increment_after_lo : x.increment_lo;
    const D& inc_hi = after ? x.increment_after_hi : x.increment_hi;
    const D next_lo = ((edge_lo ? D{} : x.phase_lo) + inc_lo) & 0x7ffff;
    const D next_hi = ((edge_hi ? D{} : x.phase_hi) + inc_hi) & 0x7ffff;
    x.phase_lo = active_lo ? next_lo : x.phase_lo;
    x.phase_hi = active_hi ? next_hi : x.phase_hi;
}

// The lanes of a stretch, stage by stage: each pass runs all frames with only its own values
// live, so they stay in registers.
struct Stretch {
    std::array<H, kLongestLanesStretch + 1> mod_att, mod_mute, mod_edge, mod_in;
    std::array<H, kLongestLanesStretch + 1> car_att, car_mute, car_edge, car_in;
    std::array<uint8_t, kLongestLanesStretch + 1> hh_bits, tc_bits;  // latched in each frame
};

// Which lanes run in frame i of n: `first` in frame 0, `last` in frame n, all used ones
// between.
struct ActiveLanes {
    H first, last, used;
};

// Whether no lane of a side moves its envelope in the stretch, whose step masks OR-ed over all
// its frames are `any_steps`: none in attack or keyed on from release, none changing state
// (a key let go, a decay reaching its sustain level), and each at the bottom (the silent
// clamp keeps 511 there) or at a rate that steps in none of the frames. Then none does in any
// frame: their levels and states are those the check saw throughout.
VOXAR_LANES bool frozen(const Side& x, const uint8_t* any_steps) {
    const H silent = x.level >= 0x1f8;
    const H hold = (x.state == kDecayLane) & ((x.level >> 4) == x.sustain);
    const H next_state = x.keyon ? (hold ? H{} + kSustainLane : x.state) : H{} + kReleaseLane;
    const H special = (x.state == kAttackLane) | (x.keyon & (x.state == kReleaseLane));
    const H level_moves = silent ? x.level != 0x1ff : step_masks(x, any_steps) != 0;
    return lane_bits(special | (next_state != x.state) | level_moves) == 0;
}

// Whether a side's envelopes can move only by the step masks of their rate keys: none in
// attack or keyed on from release, none changing state, each silent one at the bottom. Then a
// frame in which none of their rate keys steps (moving_keys) leaves every level and state as it
// is; and a frame that steps leaves it settled with the same keys or changes what this looks at
// (a level reaching the sustain level or the silent range).
VOXAR_LANES bool settled(const Side& x) {
    const H silent = x.level >= 0x1f8;
    const H hold = (x.state == kDecayLane) & ((x.level >> 4) == x.sustain);
    const H state_moves = x.keyon ? hold : x.state != kReleaseLane;
    const H special = (x.state == kAttackLane) | (x.keyon & (x.state == kReleaseLane));
    return lane_bits(special | state_moves | (silent & (x.level != 0x1ff))) == 0;
}

// A bit per rate key of the lanes above the silent range.
VOXAR_LANES uint64_t moving_keys(const Side& x) {
    const uint32_t moving = ~lane_bits(x.level >= 0x1f8);
    uint64_t keys = 0;
    for (size_t k = 0; k < kUsed; ++k)
        if (((moving >> k) & 1) && x.rate_key[k] < kNoRateKey) keys |= uint64_t{1} << x.rate_key[k];
    return keys;
}

// The frames 1..n in which the tremolo differs from the frame before, in order, then n + 1
// (it moves every 64 samples at most).
struct TremoloTurns {
    static constexpr size_t kMost = kLongestLanesStretch / 64 + 1;
    std::array<size_t, kMost + 1> at;
    // The first turn after frame i.
    size_t after(size_t i) const {
        size_t t = 0;
        while (at[t] <= i)
            ++t;
        return t;
    }
};

VOXAR_LANES TremoloTurns tremolo_turns(const Frames& f, size_t n) {
    TremoloTurns turns;
    turns.at.fill(n + 1);
    size_t count = 0;
    const auto note = [&](uint32_t bits, size_t from) {
        for (; bits != 0 && count < TremoloTurns::kMost; bits &= bits - 1)
            turns.at[count++] = from + static_cast<size_t>(std::countr_zero(bits)) / 2;
    };
    size_t i = 1;
    for (; i + 16 <= n + 1; i += 16) {  // sixteen frames against the ones before at once
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&f.tremolo[i]));
        const __m256i before =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&f.tremolo[i - 1]));
        note(~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(now, before))), i);
    }
    for (; i <= n; ++i)
        note(f.tremolo[i] != f.tremolo[i - 1] ? 3u : 0u, i);
    return turns;
}

// The envelopes of one side through the stretch.
// `level_before_last` and `state_before_last` get the lanes as frame n finds them. Returns
// whether the whole rule ran in a frame between the first and the last, the only place where a
// phase can restart there; only then are the edges of those frames all written.
[[gnu::target("avx2,bmi2")]] bool envelope_pass(Side& x, const Frames& f, size_t n,
                                                const ActiveLanes& active, H* att, H* mute, H* edge,
                                                H& level_before_last, H& state_before_last,
                                                const uint8_t* any_steps,
                                                const TremoloTurns& turns) {
    if (frozen(x, any_steps)) {
        // Only the tremolo moves the output attenuation.
        const H silent = x.level >= 0x1f8;
        for (size_t i = 0, t = 0; i <= n; ++t) {
            const H now = output_attenuation(x, f.tremolo[i]);
            for (const size_t until = std::min(turns.at[t], n + 1); i < until; ++i) {
                att[i] = now;
                mute[i] = silent;
            }
        }
        edge[0] = edge[n] = H{};
        level_before_last = x.level;
        state_before_last = x.state;
        return false;
    }
    bool whole_rule = false;
    Side local = x;  // the stores below are of the same vector type as its members
    envelopes(local, active.first, f.steps[0], f.tremolo[0], att[0], mute[0], edge[0]);
    // Frames 1..n-1: where the side is settled, the frames in which none of its rate keys steps
    // run only the tremolo, and those in which one does the plain step of its level (no state
    // changes, the silent lanes at the bottom); the others the whole rule.
    bool is_settled = false;
    uint64_t keys = 0;  // the side's, while it stays settled
    for (size_t i = 1; i < n;) {
        if (!is_settled) {
            is_settled = settled(local);
            if (!is_settled) {
                envelopes(local, active.used, f.steps[i], f.tremolo[i], att[i], mute[i], edge[i]);
                whole_rule = true;
                ++i;
                continue;
            }
            keys = moving_keys(local);
        }
        const H silent = local.level >= 0x1f8;
        // The frames up to the next step, from one turn of the tremolo to the next.
        for (size_t t = turns.after(i);; ++t) {
            const H now = output_attenuation(local, f.tremolo[i]);
            const size_t until = std::min(turns.at[t], n);
            for (; i < until && (f.step_keys[i] & keys) == 0; ++i) {
                att[i] = now;
                mute[i] = silent;
                edge[i] = H{};
            }
            if (i < until || i == n) break;
        }
        if (i == n) break;
        att[i] = output_attenuation(local, f.tremolo[i]);
        mute[i] = silent;
        edge[i] = H{};
        local.level += step_masks(local, f.steps[i]) & ~silent;
        ++i;
        is_settled = settled(local);
    }
    level_before_last = local.level;
    state_before_last = local.state;
    envelopes(local, active.last, f.steps[n], f.tremolo[n], att[n], mute[n], edge[n]);
    x = local;
    return whole_rule;
}

// Frame i of phase_pass.
template <size_t kLatchLane>
VOXAR_LANES void phase_frame(Side& x, const H& active, const Frames& f, size_t i, const H* edge,
                             H* in, std::array<uint32_t, kLongestLanesStretch + 1>& lane_latched) {
    lane_latched[i] = static_cast<uint32_t>(kLatchLane < 8 ? x.phase_lo[kLatchLane % 8]
                                                           : x.phase_hi[kLatchLane % 8]);
    phases(x, active, i >= f.vibrato_step, edge[i], in[i]);
}

// Frame i of phase_pass where every lane runs and none restarts. The phases are not wrapped to
// 19 bits here (a stretch adds at most 2^29 to them, and the phase input and the drums' bits
// read bits 18 down): phase_pass wraps them after those frames.
template <size_t kLatchLane>
VOXAR_LANES void plain_phase(Side& x, const D& inc_lo, const D& inc_hi, size_t i, H* in,
                             std::array<uint32_t, kLongestLanesStretch + 1>& lane_latched) {
    lane_latched[i] = static_cast<uint32_t>(kLatchLane < 8 ? x.phase_lo[kLatchLane % 8]
                                                           : x.phase_hi[kLatchLane % 8]);
    narrow((x.phase_lo >> 9) & 1023, (x.phase_hi >> 9) & 1023, in[i]);
    x.phase_lo += inc_lo;
    x.phase_hi += inc_hi;
}

// The phases of one side through the stretch; `lane_latched` gets that lane's phase before
// its step in each frame, for the hi-hat and cymbal bits. The edges of frames 1..n-1 are read
// only where `middle_edges` (envelope_pass wrote them all).
template <size_t kLatchLane>
[[gnu::target("avx2,bmi2")]] void phase_pass(
    Side& x, const Frames& f, size_t n, const ActiveLanes& active, const H* edge, H* in,
    std::array<uint32_t, kLongestLanesStretch + 1>& lane_latched, bool middle_edges) {
    Side local = x;
    phase_frame<kLatchLane>(local, active.first, f, 0, edge, in, lane_latched);
    H edges{};
    for (size_t i = 1; middle_edges && i < n; ++i)
        edges |= edge[i];
    if (lane_bits(edges != 0) == 0) {
        // No phase restarts between the first frame and the last, and every lane runs (the
        // padding steps by 0): the plain step, before the vibrato position moves and from it.
        const size_t split = std::clamp<size_t>(f.vibrato_step, 1, n);
        for (size_t i = 1; i < split; ++i)
            plain_phase<kLatchLane>(local, local.increment_lo, local.increment_hi, i, in,
                                    lane_latched);
        for (size_t i = split; i < n; ++i)
            plain_phase<kLatchLane>(local, local.increment_after_lo, local.increment_after_hi, i,
                                    in, lane_latched);
        local.phase_lo &= 0x7ffff;
        local.phase_hi &= 0x7ffff;
    } else {
        for (size_t i = 1; i < n; ++i)
            phase_frame<kLatchLane>(local, active.used, f, i, edge, in, lane_latched);
    }
    phase_frame<kLatchLane>(local, active.last, f, n, edge, in, lane_latched);
    x = local;
}

// The noise LFSR through a stretch as one stream of bits c[0], c[1], ...: c[v] is the bit the
// LFSR holds in bit 22 after v steps from the word it starts with (bits 22..0 of that word are
// c[0..22]), so c[v] = c[v - 23] ^ c[v - 9] from v = 23 on, and the word after t steps is
// c[t..t+22]. Byte b of the stream holds c[8b..8b+7], c[8b] in bit 7.
constexpr size_t kNoiseBytes = 8 * ((18 * kLongestLanesStretch + 8 + 63) / 64);

// The stream's first `bits` bits (rounded up to 64) from the LFSR word `noise`. The first 192
// come 18 at a time from the LFSR's steps; past them the rule squared three times, c[v] =
// c[v - 72] ^ c[v - 184] (it holds from v = 184), gives 64 bits a word at once.
inline void noise_stream(uint32_t noise, size_t bits, std::array<uint8_t, kNoiseBytes>& out) {
    const size_t words = (bits + 63) / 64;
    uint64_t w1 = 0, w2 = 0, w3 = 0;  // the last three words
    size_t q = 0;
    const auto put = [&](uint64_t word) {
        const uint64_t bytes = __builtin_bswap64(word);
        std::memcpy(&out[8 * q], &bytes, 8);
        w3 = w2;
        w2 = w1;
        w1 = word;
        ++q;
    };
    uint64_t acc = noise;  // c[...] MSB first, `have` bits of it
    int have = 23;
    for (uint32_t lfsr = noise; q < std::min<size_t>(words, 3);) {
        lfsr = noise_after_18_steps(lfsr);
        const uint64_t fresh = lfsr & 0x3ffff;  // the 18 bits after the word before's
        const int room = 64 - have;
        if (room >= 18) {
            acc = (acc << 18) | fresh;
            have += 18;
        } else {
            put((acc << room) | (fresh >> (18 - room)));
            acc = fresh & ((uint64_t{1} << (18 - room)) - 1);
            have = 18 - room;
        }
    }
    // Word q from c[64q - 72...] and c[64q - 184...]: bit 56 of word q-2 on and bit 8 of q-3 on.
    while (q < words)
        put(((w2 << 56) | (w1 >> 8)) ^ ((w3 << 8) | (w2 >> 56)));
}

inline uint32_t noise_bit(const std::array<uint8_t, kNoiseBytes>& stream, size_t v) {
    return (stream[v / 8] >> (7 - v % 8)) & 1;
}

// The noise bits of slot cycles 13 and 16 of eight frames i..i+7, c[18i + 8 + 18j] and
// c[18i + 11 + 18j] for lane j, from the stream's byte (18i + 8) / 8 on, for i = 1 mod 8 (so
// that c[18i + 8] is bit 2 of that byte: 18 x 8 bits are 18 whole bytes). Frames i+4..i+7 lie
// 9 bytes on from frames i..i+3 at the same bits, so the two halves of the register take the
// same byte shuffle: lane j's bytes of the two bits, then each shifted to bit 0.
VOXAR_LANES void noise_lanes(const uint8_t* from, D& bit13, D& bit16) {
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from))),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + 9)), 1);
    // Bits 2, 20, 38, 56 of the eight bytes (cycle 13) and 5, 23, 41, 59 (cycle 16): bytes 0, 2,
    // 4, 7 and 0, 2, 5, 7, bit 7 first.
    const __m256i pick = _mm256_setr_epi8(0, 0, -1, -1, 2, 2, -1, -1, 4, 5, -1, -1, 7, 7, -1, -1, 0,
                                          0, -1, -1, 2, 2, -1, -1, 4, 5, -1, -1, 7, 7, -1, -1);
    const __m256i lanes = _mm256_shuffle_epi8(bytes, pick);
    bit13 =
        __builtin_bit_cast(D, _mm256_srlv_epi32(lanes, _mm256_setr_epi32(5, 3, 1, 7, 5, 3, 1, 7)));
    bit16 = __builtin_bit_cast(
        D, _mm256_srlv_epi32(lanes, _mm256_setr_epi32(10, 8, 14, 12, 10, 8, 14, 12)));
    bit13 &= 1;
    bit16 &= 1;
}

// The nine channels' operators, lane by lane: the table lookups are scalar (see above), and
// nine independent channels keep the core busy where one feedback chain would not.
struct Channels {
    std::array<int32_t, kUsed> last{}, prev{};              // feedback history, sign-extended
    std::array<int32_t, kUsed> fb_mult{}, first_fb_mult{};  // 2^(7 + level), 0 for none
    std::array<int32_t, kUsed> fb_shift{};  // 9 - level: the same multiplier's shift, level > 0
    std::array<int32_t, kUsed> modulation_mask{};  // 1023, or 0: additive or a drum
    std::array<int32_t, kUsed> mod_out{};          // -1 where the modulator counts in the sum
    std::array<const uint16_t*, kUsed> mod_wave{}, car_wave{};
    std::array<const uint16_t*, kUsed> mod_index{};  // in Tables::wave_index
    const uint16_t* wave_index = nullptr;            // Tables::wave_index
    H car_base{};  // each carrier's waveform in wave_index (index_base), 0 in the padding
    std::array<uint16_t, kUsed> mod_entry{}, car_entry{};  // the table entries of the frame
    std::array<uint32_t, kUsed> car_input{};               // and the carriers' phase inputs
    // A bit per channel whose two slots are released to the bottom with their key off: they
    // stay so through the stretch, their outputs gated off. The modulator's output is then the
    // sign of its phase input alone (the attenuation shifts the whole magnitude out), and the
    // carrier matters only for the pipe registers at the stretch's end.
    uint32_t idle = 0;
    // The idle channels whose modulator skips the frames and is worked out afterwards from its
    // phase inputs alone (idle_modulator): all but the drums of rhythm mode, where there are at
    // least kFewIdle of them, else none.
    uint32_t idle_later = 0;
    // A bit per channel whose modulator reads no feedback after the first frame (level 0, or
    // the hi-hat and tom of rhythm mode): its frames do not depend on one another.
    uint32_t free = 0;
};

// The lanes of one frame, from the envelope and phase passes, as 16-bit values.
struct FrameLanes {
    const int16_t* __restrict mod_att;
    const int16_t* __restrict mod_mute;
    const int16_t* __restrict mod_in;
    const int16_t* __restrict car_att;
    const int16_t* __restrict car_mute;
    const int16_t* __restrict car_in;
    int16_t* __restrict out;  // out: each modulator's output
};

// A lane vector as its 16 values.
VOXAR_LANES const int16_t* values(const H& v) {
    return reinterpret_cast<const int16_t*>(&v);
}
VOXAR_LANES int16_t* values(H& v) {
    return reinterpret_cast<int16_t*>(&v);
}

// A 16-bit store of its own: the compiler otherwise merges the lanes' stores of a frame into
// one, built up by shifts in a register (more instructions than the stores).
VOXAR_LANES void store_lane(int16_t& to, int32_t v) {
    asm("movw %w1, %0" : "=m"(to) : "r"(v));
}

// Modulator k of a frame: its own feedback (the history's sum times the multiplier, high half:
// after the first frame the sum shifted right by 9 - level, as no level is 0 there), its output
// and history. What the output adds to the sum and the carrier's modulation are
// worked out from the outputs of all frames afterwards.
template <size_t k, bool first, bool last>
VOXAR_LANES void modulator(Channels& ch, const FrameLanes& f, const int16_t* output) {
    const int32_t sum = ch.last[k] + ch.prev[k];
    const auto fb =
        static_cast<uint32_t>(first ? (sum * ch.first_fb_mult[k]) >> 16 : sum >> ch.fb_shift[k]);
    const uint16_t* wave = last ? ch.mod_wave[k] : ch.mod_index[k];
    const uint16_t e = wave[(static_cast<uint32_t>(f.mod_in[k]) + fb) & 1023];
    // An idle channel's attenuation shifts the whole magnitude out: the sign alone is left.
    const int32_t v = output[(last ? e & 0x3fffu : e) + (static_cast<uint32_t>(f.mod_att[k]) << 3)];
    if constexpr (last) ch.mod_entry[k] = e;  // for the pipe: only the last frame's
    ch.prev[k] = ch.last[k];
    ch.last[k] = v;
    store_lane(f.out[k], v);
}

// The same for the channels in `lanes`, one after another.
VOXAR_LANES void modulators_of(Channels& ch, const FrameLanes& f, const int16_t* output,
                               uint32_t lanes, bool first) {
    for (uint32_t todo = lanes; todo != 0; todo &= todo - 1) {
        const auto k = static_cast<size_t>(std::countr_zero(todo));
        const int32_t mult = first ? ch.first_fb_mult[k] : ch.fb_mult[k];
        const auto fb = static_cast<uint32_t>(((ch.last[k] + ch.prev[k]) * mult) >> 16) & 1023;
        const uint16_t e = ch.mod_wave[k][(static_cast<uint32_t>(f.mod_in[k]) + fb) & 1023];
        const int32_t v = output[(e & 0x3fffu) + (static_cast<uint32_t>(f.mod_att[k]) << 3)];
        ch.mod_entry[k] = e;
        if (k < 7) {  // the hi-hat and tom keep no history
            ch.prev[k] = ch.last[k];
            ch.last[k] = v;
        }
        f.out[k] = static_cast<int16_t>(v);
    }
}

// Frame i of the envelope and phase passes, and of the modulators' outputs.
VOXAR_LANES FrameLanes frame_lanes(const Stretch& st,
                                   std::array<H, kLongestLanesStretch + 1>& outputs, size_t i) {
    return {values(st.mod_att[i]), values(st.mod_mute[i]), values(st.mod_in[i]),
            values(st.car_att[i]), values(st.car_mute[i]), values(st.car_in[i]),
            values(outputs[i])};
}

// The modulators of channels K (lanes known when compiled) through frames 1 to n-1, their
// chains' values held in locals (the history in registers; the shifts or multipliers and the
// tables, which do not change, may wait in memory).
template <size_t... K, size_t... J>
VOXAR_LANES void group_frames(Channels& ch, const Stretch& st,
                              std::array<H, kLongestLanesStretch + 1>& outputs,
                              const int16_t* output, size_t n, std::index_sequence<K...>,
                              std::index_sequence<J...>) {
    constexpr size_t kCount = sizeof...(K);
    std::array<int32_t, kCount> last = {ch.last[K]...}, prev = {ch.prev[K]...};
    const std::array<int32_t, kCount> shift = {ch.fb_shift[K]...};
    const std::array<const uint16_t*, kCount> wave = {ch.mod_index[K]...};
    // Channel k's output in frame i from the history's two values, in either order.
    const auto one = [&](size_t i, size_t j, size_t k, int32_t a, int32_t b) VOXAR_LANES_LAMBDA {
        const int32_t sum = a + b;
        const auto fb = static_cast<uint32_t>(sum >> shift[j]);
        const uint32_t e = wave[j][(static_cast<uint32_t>(st.mod_in[i][k]) + fb) & 1023];
        const int32_t v = output[e + (static_cast<uint32_t>(st.mod_att[i][k]) << 3)];
        store_lane(values(outputs[i])[k], v);
        return v;
    };
    // Two frames a turn: the first output takes the place of the older value, the second that
    // of the newer, so that the history's two values never move.
    size_t i = 1;
    for (; i + 1 < n; i += 2) {
        ((prev[J] = one(i, J, K, last[J], prev[J])), ...);
        ((last[J] = one(i + 1, J, K, prev[J], last[J])), ...);
    }
    if (i < n) {
        ((prev[J] = std::exchange(last[J], one(i, J, K, last[J], prev[J]))), ...);
    }
    ((ch.last[K] = last[J], ch.prev[K] = prev[J]), ...);
}

// The modulators of channels K through the frames of a stretch (frame 0 has none of slots 0-4,
// frame n only them), a few channels at a time: their chains' values stay in registers through
// the frames, where nine at once would not fit.
template <size_t... K>
VOXAR_LANES void modulator_group(Channels& ch, const Stretch& st,
                                 std::array<H, kLongestLanesStretch + 1>& outputs,
                                 const int16_t* output, size_t n, std::index_sequence<K...> lanes) {
    const FrameLanes first = frame_lanes(st, outputs, 0);
    ((K >= 3 ? modulator<K, true, false>(ch, first, output) : void()), ...);
    group_frames(ch, st, outputs, output, n, lanes, std::make_index_sequence<sizeof...(K)>{});
    const FrameLanes last = frame_lanes(st, outputs, n);
    ((K < 3 ? modulator<K, false, true>(ch, last, output) : void()), ...);
}

// The modulators of the K channels in `list` through frames 1 to n-1 (every channel runs
// there), with their chains' values held in locals: the channels with feedback (so never the
// hi-hat and tom of rhythm mode, which keep no history).
template <size_t K>
VOXAR_LANES void modulator_list(Channels& ch, const Stretch& st,
                                std::array<H, kLongestLanesStretch + 1>& outputs,
                                const int16_t* output, size_t n,
                                const std::array<size_t, kUsed>& list) {
    std::array<size_t, K> k;
    std::array<int32_t, K> last, prev, shift;
    std::array<const uint16_t*, K> wave;
    for (size_t j = 0; j < K; ++j) {
        k[j] = list[j];
        last[j] = ch.last[k[j]];
        prev[j] = ch.prev[k[j]];
        shift[j] = ch.fb_shift[k[j]];
        wave[j] = ch.mod_index[k[j]];
    }
    // Channel k[j]'s output in frame i from the history's two values, in either order: the
    // history's sum times 2^(7 + level), high half, is the sum shifted right by 9 - level.
    const auto one = [&](size_t i, size_t j, int32_t a, int32_t b) VOXAR_LANES_LAMBDA {
        const auto fb = static_cast<uint32_t>((a + b) >> shift[j]);
        const uint32_t e = wave[j][(static_cast<uint32_t>(st.mod_in[i][k[j]]) + fb) & 1023];
        const int32_t v = output[e + (static_cast<uint32_t>(st.mod_att[i][k[j]]) << 3)];
        values(outputs[i])[k[j]] = static_cast<int16_t>(v);
        return v;
    };
    // Two frames a turn, as group_frames.
    size_t i = 1;
    for (; i + 1 < n; i += 2) {
        for (size_t j = 0; j < K; ++j)
            prev[j] = one(i, j, last[j], prev[j]);
        for (size_t j = 0; j < K; ++j)
            last[j] = one(i + 1, j, prev[j], last[j]);
    }
    if (i < n) {
        for (size_t j = 0; j < K; ++j)
            prev[j] = std::exchange(last[j], one(i, j, last[j], prev[j]));
    }
    for (size_t j = 0; j < K; ++j) {
        ch.last[k[j]] = last[j];
        ch.prev[k[j]] = prev[j];
    }
}

// The modulators of `chained` (at most six) through a stretch: frame 0 and frame n one after
// another, the frames between by modulator_list. Four to six run as two lists one after the
// other (two and two, three and two, three and three), through all the frames each, so that
// each list's chains stay in registers: a modulator's chain reads only its own channel's
// history.
VOXAR_LANES void chained_modulators(Channels& ch, const Stretch& st,
                                    std::array<H, kLongestLanesStretch + 1>& outputs,
                                    const int16_t* output, size_t n, uint32_t chained) {
    // Frame 0 has none of slots 0-4 (their frame 0 ran in the last stretch), frame n only them.
    modulators_of(ch, frame_lanes(st, outputs, 0), output, chained & 0x1f8u, true);
    std::array<size_t, kUsed> list{};
    size_t count = 0;
    for (uint32_t todo = chained; todo != 0; todo &= todo - 1)
        list[count++] = static_cast<size_t>(std::countr_zero(todo));
    with_count<6>(count, [&](auto k) VOXAR_LANES_LAMBDA {
        if constexpr (k() >= 4) {
            constexpr size_t kFirst = (k() + 1) / 2;
            std::array<size_t, kUsed> rest{};
            std::copy(list.begin() + kFirst, list.begin() + k(), rest.begin());
            modulator_list<kFirst>(ch, st, outputs, output, n, list);
            modulator_list<k() - kFirst>(ch, st, outputs, output, n, rest);
        } else {
            modulator_list<k()>(ch, st, outputs, output, n, list);
        }
    });
    modulators_of(ch, frame_lanes(st, outputs, n), output, chained & 0x7u, false);
}

// The seven modulators that read feedback, all of them with some (free_modulators runs the
// hi-hat and tom).
VOXAR_LANES void modulator_groups(Channels& ch, const Stretch& st,
                                  std::array<H, kLongestLanesStretch + 1>& outputs,
                                  const int16_t* output, size_t n) {
    // Five and two: in groups of three the chains' latency shows (fewer instructions, more
    // time), all seven at once spill their values.
    modulator_group(ch, st, outputs, output, n, std::index_sequence<0, 1, 2, 3, 4>{});
    modulator_group(ch, st, outputs, output, n, std::index_sequence<5, 6>{});
}

// The modulators in `list` that read no feedback through the middle frames 1 to n-1: each
// frame's output is its waveform at the phase input and attenuation alone, so the frames run
// lane by lane like the carriers', with no chain between them.
template <size_t K>
VOXAR_LANES void free_modulator_list(const Channels& ch, const Stretch& st,
                                     std::array<H, kLongestLanesStretch + 1>& outputs,
                                     const int16_t* output, size_t n,
                                     const std::array<size_t, kUsed>& list) {
    std::array<size_t, K> k;
    std::array<const uint16_t*, K> wave;
    for (size_t j = 0; j < K; ++j) {
        k[j] = list[j];
        wave[j] = ch.mod_index[k[j]];
    }
    for (size_t i = 1; i < n; ++i) {
        const int16_t* in = values(st.mod_in[i]);
        const int16_t* att = values(st.mod_att[i]);
        int16_t* out = values(outputs[i]);
        for (size_t j = 0; j < K; ++j) {
            uint32_t e = wave[j][static_cast<uint16_t>(in[k[j]])];
            asm("" : "+r"(e));  // a scalar in a register, as in carrier_stage
            out[k[j]] = output[e + (static_cast<uint32_t>(att[k[j]]) << 3)];
        }
    }
}

// The modulators of `lanes` that read no feedback, through the whole stretch (channels 0-2
// frames 1..n, the others 0..n-1); their history is then the last two outputs (none for the
// hi-hat and tom of rhythm mode), and channels 0-2 leave their last table entries for the pipe.
VOXAR_LANES void free_modulators(Channels& ch, const Stretch& st,
                                 std::array<H, kLongestLanesStretch + 1>& outputs,
                                 const int16_t* output, size_t n, uint32_t lanes) {
    const auto edge = [&](size_t i, uint32_t of) VOXAR_LANES_LAMBDA {
        const int16_t* in = values(st.mod_in[i]);
        const int16_t* att = values(st.mod_att[i]);
        int16_t* out = values(outputs[i]);
        for (uint32_t todo = of; todo != 0; todo &= todo - 1) {
            const auto k = static_cast<size_t>(std::countr_zero(todo));
            // Channels 3 and 4 may read a feedback level in frame 0 (see first_fb_mult).
            const int32_t mult = i == 0 ? ch.first_fb_mult[k] : 0;
            const auto fb = static_cast<uint32_t>(((ch.last[k] + ch.prev[k]) * mult) >> 16);
            const uint16_t e = ch.mod_wave[k][(static_cast<uint16_t>(in[k]) + fb) & 1023];
            out[k] = output[(e & 0x3fffu) + (static_cast<uint32_t>(att[k]) << 3)];
            ch.mod_entry[k] = e;
        }
    };
    edge(0, lanes & 0x1f8u);
    std::array<size_t, kUsed> list{};
    size_t count = 0;
    for (uint32_t todo = lanes; todo != 0; todo &= todo - 1)
        list[count++] = static_cast<size_t>(std::countr_zero(todo));
    with_count<kUsed>(count, [&](auto k) VOXAR_LANES_LAMBDA {
        free_modulator_list<k()>(ch, st, outputs, output, n, list);
    });
    edge(n, lanes & 0x7u);
    for (uint32_t todo = lanes & 0x7fu; todo != 0; todo &= todo - 1) {
        const auto k = static_cast<size_t>(std::countr_zero(todo));
        const size_t last = k < 3 ? n : n - 1;  // the last frame the channel ran
        ch.prev[k] = last > (k < 3 ? 1u : 0u) ? values(outputs[last - 1])[k] : ch.last[k];
        ch.last[k] = values(outputs[last])[k];
    }
}

// The modulator of an idle channel k through its frames a..b, after the frames ran without it.
// Its output is gated off: only the sign of the waveform at its phase input is left (0 or -1),
// and that is all its feedback history holds, so the feedback adds 0 or 1023 (one step back)
// to the phase input. The history therefore matters only in a frame where the waveform's sign
// at the phase input differs from the one a step before (phase 0 or 512 of a sine); from two
// frames in a row where it does not, the history is known whatever came before. The chain runs
// from the last such pair (or from frame a with the history the stretch began with) to frame b:
// the history, the modulation of the frames the carriers still look at, the last table entry.
VOXAR_LANES void idle_modulator(Channels& ch, size_t k,
                                const std::array<H, kLongestLanesStretch + 1>& in,
                                std::array<H, kLongestLanesStretch + 1>& modulation, size_t a,
                                size_t b) {
    const uint16_t* wave = ch.mod_wave[k];
    const auto mult_at = [&ch, k](size_t i) {
        return i == 0 ? ch.first_fb_mult[k] : ch.fb_mult[k];
    };
    const auto input = [&in, k](size_t i) { return static_cast<uint32_t>(in[i][k]) & 1023; };
    const auto free = [&](size_t i) {
        const uint32_t x = input(i);
        return mult_at(i) == 0 || ((wave[x] ^ wave[(x + 1023) & 1023]) >> 15) == 0;
    };
    // The pair must come before frame b: its table entry (kept for the pipe) holds the gate as
    // well as the sign, and the gate can move with the history where the sign cannot (at the
    // edge of a gated quarter), so frame b needs the history of the two frames before it.
    size_t from = a;
    int32_t last = ch.last[k], prev = ch.prev[k];
    bool later_free = b > a && free(b - 1);
    for (size_t j = b > a ? b - 1 : a; j > a; --j) {
        const bool here_free = free(j - 1);
        if (here_free && later_free) {
            from = j - 1;  // frames j-1 and j do not read the history
            break;
        }
        later_free = here_free;
    }
    uint16_t e = ch.mod_entry[k];
    for (size_t i = from; i <= b; ++i) {
        const auto fb = static_cast<uint32_t>(((last + prev) * mult_at(i)) >> 16) & 1023;
        e = wave[(input(i) + fb) & 1023];
        prev = last;
        last = -static_cast<int32_t>(e >> 15);
        modulation[i][k] = static_cast<int16_t>(last & ch.modulation_mask[k]);
    }
    ch.mod_entry[k] = e;
    ch.last[k] = last;
    ch.prev[k] = prev;
}

// The sum of the sixteen lanes, in 32 bits.
VOXAR_LANES int32_t sum_of(const H& v) {
    const __m256i pairs = _mm256_madd_epi16(raw(v), _mm256_set1_epi16(1));
    __m128i t = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
    t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4e));
    t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xb1));
    return _mm_cvtsi128_si32(t);
}

// The attenuations of a side in log-sine units (times 8), widened to 32 bits so that the
// lookups add them straight from memory.
VOXAR_LANES void attenuation_index(const H& att, std::array<uint32_t, 16>& to) {
    D lo, hi;
    widen(att << 3, lo, hi);
    std::memcpy(&to[0], &lo, sizeof lo);
    std::memcpy(&to[8], &hi, sizeof hi);
}

// The carriers of a frame, from their phase inputs plus modulation (`in`), attenuation and the
// waveform tables (Tables::wave_index where no entries are kept): `value` gets the outputs,
// `entry` the table entries (for the pipe). Lanes
// in `skip` (idle channels) are left out where `kSkips`; `entry` is written where `kEntries`.
template <bool kSkips, bool kEntries>
VOXAR_LANES void carrier_stage(const H& in, const H& att, const Channels& ch, const int16_t* output,
                               uint32_t skip, int16_t* __restrict value,
                               uint16_t* __restrict entry) {
    alignas(32) std::array<uint16_t, 16> ph;
    alignas(32) std::array<uint32_t, 16> att8;
    // Where no entries are kept, the phase input as an index into the four waveforms at once.
    const H masked = kEntries ? in & 1023 : (in & 1023) | ch.car_base;
    std::memcpy(ph.data(), &masked, sizeof masked);  // one wide store, read back narrow
    attenuation_index(att, att8);
    const auto one = [&](size_t k) VOXAR_LANES_LAMBDA {
        uint32_t e = kEntries ? ch.car_wave[k][ph[k]] : ch.wave_index[ph[k]];
        // Kept a scalar in a register: the compiler otherwise pairs the lanes' entries through
        // narrow stores read back wide, and each such read waits for the stores.
        asm("" : "+r"(e));
        if (kEntries) entry[k] = static_cast<uint16_t>(e);
        store_lane(value[k], output[(kEntries ? e & 0x3fffu : e) + att8[k]]);
    };
    if constexpr (kSkips) {
        for (uint32_t todo = ~skip & 0x1ffu; todo != 0; todo &= todo - 1)
            one(static_cast<size_t>(std::countr_zero(todo)));
    } else {
        for (size_t k = 0; k < kUsed; ++k)
            one(k);
    }
}

// What the carriers of a frame add to its sum and the next one's (slots 15-17), added to their
// lanes' totals (frame_sums). Read a few frames after they were written lane by lane: a wide
// load right after narrow stores to the same place waits for them to reach the cache.
constexpr size_t kSumLag = 2;
VOXAR_LANES void carrier_sums(const H& value, const H& mute, const H& active, const H& now_lanes,
                              const H& weight, H* totals) {
    H add = (active & ~mute) ? value : H{};
    add += weight & add;
    totals[0] += now_lanes & add;
    totals[1] += ~now_lanes & add;
}

// sums[i] += the sum of the sixteen lanes of totals[i], for i below `count`: eight frames at a
// time by pairwise sums across them, not each frame's lanes on their own. A lane holds at most
// a modulator's and a carrier's output, each doubled for a drum: well inside 16 bits.
VOXAR_LANES void frame_sums(const H* totals, size_t count, int32_t* sums) {
    const __m256i ones = _mm256_set1_epi16(1);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::array<D, 8> pairs;  // frame i + j's lanes summed in pairs
        for (size_t j = 0; j < 8; ++j)
            pairs[j] = __builtin_bit_cast(D, _mm256_madd_epi16(raw(totals[i + j]), ones));
        // [frame j: lanes 0-7, j = 0..3 | lanes 8-15] for frames 0-3 and 4-7, then both halves.
        const __m256i low = _mm256_hadd_epi32(_mm256_hadd_epi32(raw(pairs[0]), raw(pairs[1])),
                                              _mm256_hadd_epi32(raw(pairs[2]), raw(pairs[3])));
        const __m256i high = _mm256_hadd_epi32(_mm256_hadd_epi32(raw(pairs[4]), raw(pairs[5])),
                                               _mm256_hadd_epi32(raw(pairs[6]), raw(pairs[7])));
        const __m256i frames = _mm256_add_epi32(_mm256_permute2x128_si256(low, high, 0x20),
                                                _mm256_permute2x128_si256(low, high, 0x31));
        int32_t* at = sums + i;
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(at),
            _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<__m256i*>(at)), frames));
    }
    for (; i < count; ++i)
        sums[i] += sum_of(totals[i]);
}

// The carriers of a frame into `value` (0 in the lanes left out).
template <bool kSkips, bool kEntries>
VOXAR_LANES void carrier_frame(const H& in, const H& att, const Channels& ch, const int16_t* output,
                               uint32_t skip, H& value, uint16_t* entry) {
    value = H{};
    carrier_stage<kSkips, kEntries>(in, att, ch, output, skip, values(value), entry);
}

// The carriers of the middle frames 1 to n-2 with the idle channels left out: the K playing
// ones of `list`, their phase inputs as indexes into the four waveforms; the sums of each frame as
// carrier_sums has them, kSumLag frames behind.
template <size_t K>
VOXAR_LANES void playing_carriers(const Stretch& st,
                                  const std::array<H, kLongestLanesStretch + 1>& modulation,
                                  const Channels& ch, const int16_t* output,
                                  const std::array<size_t, kUsed>& list, size_t n,
                                  std::array<H, kLongestLanesStretch>& car_values,
                                  const ActiveLanes& car_active, const H& now_lanes,
                                  const H& car_weight, H* totals) {
    std::array<size_t, K> k;
    for (size_t j = 0; j < K; ++j)
        k[j] = list[j];
    const uint16_t* wave = ch.wave_index;
    for (size_t i = 1; i + 1 < n; ++i) {
        if (i >= kSumLag) {
            carrier_sums(car_values[i - kSumLag], st.car_mute[i - kSumLag],
                         i - kSumLag == 0 ? car_active.first : car_active.used, now_lanes,
                         car_weight, &totals[i - kSumLag]);
        }
        alignas(32) std::array<uint16_t, 16> ph;
        alignas(32) std::array<uint32_t, 16> att8;
        const H masked = ((st.car_in[i] + modulation[i]) & 1023) | ch.car_base;
        std::memcpy(ph.data(), &masked, sizeof masked);
        attenuation_index(st.car_att[i], att8);
        car_values[i] = H{};
        int16_t* value = values(car_values[i]);
        for (size_t j = 0; j < K; ++j) {
            uint32_t e = wave[ph[k[j]]];
            asm("" : "+r"(e));  // a scalar in a register, as in carrier_stage
            value[k[j]] = output[e + att8[k[j]]];
        }
    }
}

// playing_carriers for `count` (at most six: three idle channels or more) channels.
VOXAR_LANES void playing_carriers_of(size_t count, const Stretch& st,
                                     const std::array<H, kLongestLanesStretch + 1>& modulation,
                                     const Channels& ch, const int16_t* output,
                                     const std::array<size_t, kUsed>& list, size_t n,
                                     std::array<H, kLongestLanesStretch>& car_values,
                                     const ActiveLanes& car_active, const H& now_lanes,
                                     const H& car_weight, H* totals) {
    with_count<6>(count, [&](auto k) VOXAR_LANES_LAMBDA {
        playing_carriers<k()>(st, modulation, ch, output, list, n, car_values, car_active,
                              now_lanes, car_weight, totals);
    });
}

[[gnu::target("avx2,bmi2")]] void lanes(Opl2State& s, const SteadyPlan& p, const Tables& tab,
                                        const Frames& f, size_t n, int32_t* sums, PipeBits& pipe) {
    Side m, c;
    load_side(m, s, p, f, 0);
    load_side(c, s, p, f, 3);

    // Per channel: feedback, modulation and output masks, waveform tables, history.
    Channels ch;
    ch.wave_index = tab.wave_index.data();
    for (size_t k = 0; k < kUsed; ++k) {
        const bool drum = k == 7 || k == 8;  // hi-hat and tom modulators
        const uint32_t level = drum ? 0 : p.feedback[k];
        const uint32_t first = drum ? 0 : k == 3 ? s.fb_pipe[1] : k == 4 ? s.fb_pipe[0] : level;
        ch.fb_mult[k] = level ? 1 << (7 + level) : 0;
        ch.first_fb_mult[k] = first ? 1 << (7 + first) : 0;
        ch.fb_shift[k] = static_cast<int32_t>(9 - level);
        ch.mod_out[k] = (drum || (p.connect[k] && k != 6)) ? -1 : 0;
        ch.modulation_mask[k] = (p.connect[k] || drum) ? 0 : 1023;
        ch.mod_wave[k] = p.wave[kModulatorSlot[k]];
        ch.car_wave[k] = p.wave[kModulatorSlot[k] + 3];
        ch.mod_index[k] = tab.wave_index.data() + index_base(tab, ch.mod_wave[k]);
        ch.car_base[k] = static_cast<int16_t>(index_base(tab, ch.car_wave[k]));
        ch.last[k] = sign_extend13(s.fb_last[k]);
        ch.prev[k] = sign_extend13(s.fb_prev[k]);
    }
    ch.idle = idle_channels(s, p);
    // Left out of the frames only where there are a few: one after another, the channels that
    // run cost more than all nine unrolled. Run in full, an idle channel's output is the sign
    // alone all the same (its attenuation shifts the whole magnitude out).
    const uint32_t later = ch.idle & 0x3fu;  // not the drums
    ch.idle_later = std::popcount(later) >= kFewIdle ? later : 0;
    for (size_t k = 0; k < kUsed; ++k)
        ch.free |= (ch.fb_mult[k] == 0 ? 1u : 0u) << k;
    const bool skip_idle_carriers = std::popcount(ch.idle) >= kFewIdle;
    H lane{};
    for (size_t k = 0; k < 16; ++k)
        lane[k] = static_cast<int16_t>(k);

    // Slots 5-17 (channels 3-8 and carrier 5) run frames 0..n-1, slots 0-4 frames 1..n.
    const H used = lane < static_cast<int16_t>(kUsed);
    const ActiveLanes mod_active{used & (lane >= 3), lane < 3, used};
    const ActiveLanes car_active{used & (lane >= 2), lane < 2, used};

    Stretch st;
    std::array<uint32_t, kLongestLanesStretch + 1> hh_phase, tc_phase;
    H level_before_last, state_before_last;
    // The step masks of every rate key OR-ed over the stretch's frames.
    alignas(32) std::array<uint8_t, 64> any_steps;
    {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (size_t i = 0; i <= n; ++i) {
            low = _mm256_or_si256(low,
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.steps[i])));
            high = _mm256_or_si256(
                high, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.steps[i] + 32)));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(any_steps.data()), low);
        _mm256_store_si256(reinterpret_cast<__m256i*>(any_steps.data() + 32), high);
    }
    const TremoloTurns turns = tremolo_turns(f, n);
    const bool mod_edges = envelope_pass(m, f, n, mod_active, st.mod_att.data(), st.mod_mute.data(),
                                         st.mod_edge.data(), level_before_last, state_before_last,
                                         any_steps.data(), turns);
    const bool car_edges = envelope_pass(c, f, n, car_active, st.car_att.data(), st.car_mute.data(),
                                         st.car_edge.data(), level_before_last, state_before_last,
                                         any_steps.data(), turns);
    // Kept for a BDh or 08h write to run slot 4's last cycle again.
    s.slot4_eg_state = static_cast<uint8_t>(state_before_last[1]);
    s.slot4_eg_level = static_cast<uint16_t>(level_before_last[1]);
    // The drums read the hi-hat's phase of every frame and the cymbal's.
    phase_pass<7>(m, f, n, mod_active, st.mod_edge.data(), st.mod_in.data(), hh_phase, mod_edges);
    phase_pass<8>(c, f, n, car_active, st.car_edge.data(), st.car_in.data(), tc_phase, car_edges);
    // The hi-hat bits are latched at slot cycle 13 of every frame, the cymbal's at 17, both from
    // the phase before its step.
    {
        // Phase bits 9 up: the cymbal's of the frame before (from the latch where it is the last
        // stretch's) and of this one, with the hi-hat's of this one.
        alignas(32) std::array<uint8_t, kNoiseBytes> noise;
        noise_stream(f.noise, 18 * n + 8, noise);
        const auto frame = [&](size_t i, uint32_t tc_before) {
            const uint32_t hh = hh_phase[i] >> 9, tc = tc_phase[i] >> 9;
            // The rule of rhythm_phase: hh2 ^ hh7 | tc5 ^ hh3 | tc5 ^ tc3, and hh8.
            const uint32_t hh27 = (hh >> 2) ^ (hh >> 7);
            const uint32_t ring_before =
                (hh27 | ((tc_before >> 5) ^ (hh >> 3)) | ((tc_before >> 5) ^ (tc_before >> 3))) & 1;
            const uint32_t ring = (hh27 | ((tc >> 5) ^ (hh >> 3)) | ((tc >> 5) ^ (tc >> 3))) & 1;
            const uint32_t hh8 = (hh >> 8) & 1;
            // The noise bit of slot cycles 13 and 16: bit 22 after 8 and 11 steps from cycle 5.
            const uint32_t noise13 = noise_bit(noise, 18 * i + 8);
            const uint32_t noise16 = noise_bit(noise, 18 * i + 11);
            st.mod_in[i][7] =
                static_cast<int16_t>((ring_before << 9) | ((noise13 ^ ring_before) ? 0xd0 : 0x34));
            st.car_in[i][7] = static_cast<int16_t>((hh8 << 9) | ((noise16 ^ hh8) << 8));
            st.car_in[i][8] = static_cast<int16_t>((ring << 9) | 0x100);
        };
        frame(0, ((s.tc_bits & 1u) << 3) | ((s.tc_bits & 2u) << 4));
        // Eight frames at a time in 32-bit lanes, the noise bits of frames i..i+7 picked out of
        // the stream at once (see noise_lanes).
        size_t i = 1;
        for (; i + 8 <= n; i += 8) {
            D hh, tc, tc_before, noise13, noise16;
            noise_lanes(noise.data() + (18 * i + 8) / 8, noise13, noise16);
            std::memcpy(&hh, &hh_phase[i], sizeof hh);
            std::memcpy(&tc, &tc_phase[i], sizeof tc);
            std::memcpy(&tc_before, &tc_phase[i - 1], sizeof tc_before);
            hh >>= 9;
            tc >>= 9;
            tc_before >>= 9;
            const D hh27 = (hh >> 2) ^ (hh >> 7);
            const D ring_before =
                (hh27 | ((tc_before >> 5) ^ (hh >> 3)) | ((tc_before >> 5) ^ (tc_before >> 3))) & 1;
            const D ring = (hh27 | ((tc >> 5) ^ (hh >> 3)) | ((tc >> 5) ^ (tc >> 3))) & 1;
            const D hh8 = (hh >> 8) & 1;
            // 0xd0 where the noise and ring differ, else 0x34 (0xd0 ^ 0x34 = 0xe4).
            const D mod7 = (ring_before << 9) | (0x34 ^ (-(noise13 ^ ring_before) & 0xe4));
            const D car7 = (hh8 << 9) | ((noise16 ^ hh8) << 8);
            const D car8 = (ring << 9) | 0x100;
            for (size_t j = 0; j < 8; ++j) {
                st.mod_in[i + j][7] = static_cast<int16_t>(mod7[j]);
                st.car_in[i + j][7] = static_cast<int16_t>(car7[j]);
                st.car_in[i + j][8] = static_cast<int16_t>(car8[j]);
            }
        }
        for (; i < n; ++i)
            frame(i, tc_phase[i - 1] >> 9);
    }
    const uint32_t hh_bits = hi_hat_bits(hh_phase[n - 1]);
    const uint32_t tc_bits = cymbal_bits(tc_phase[n - 1]);

    const int16_t* outputs_of = tab.output.data();
    // Modulators frame by frame (their feedback runs from one to the next): with idle channels
    // left out, the others in lists through all frames; else in two groups. The lanes a frame
    // does not run stay 0.
    // Written by the passes below lane by lane for the frames each channel runs; the lanes
    // they leave (the padding, the idle channels left out, and the channels that do not run
    // in the first frame or the last) are read only through masks of 0 (mod_out,
    // modulation_mask) or not at all, but for those of the first and last frames, set to 0 here.
    std::array<H, kLongestLanesStretch + 1> outputs;
    outputs[0] = outputs[n] = H{};
    const uint32_t free = ch.free & ~ch.idle_later;
    const uint32_t chained = 0x1ffu & ~ch.idle_later & ~free;
    if (std::popcount(chained) > 6)  // channels 0-6, all with feedback
        modulator_groups(ch, st, outputs, outputs_of, n);
    else
        chained_modulators(ch, st, outputs, outputs_of, n, chained);
    free_modulators(ch, st, outputs, outputs_of, n, free);
    // What the modulators add to each frame's sum (additive channels; the hi-hat and tom count
    // twice, the bass drum's modulator not at all) and each carrier's modulation.
    H mod_out{}, modulation_mask{};
    for (size_t k = 0; k < kUsed; ++k) {
        // An idle channel's modulator is muted in every frame: it adds nothing.
        mod_out[k] = static_cast<int16_t>((ch.idle >> k) & 1 ? 0 : ch.mod_out[k]);
        modulation_mask[k] = static_cast<int16_t>(ch.modulation_mask[k]);
    }
    const H drum_weight = (lane == 7) | (lane == 8);
    std::array<H, kLongestLanesStretch + 1> modulation;
    // What each frame's lanes add to its sum: the modulators', then the carriers'.
    std::array<H, kLongestLanesStretch + 1> totals;
    if (lane_bits(mod_out != 0) != 0) {
        for (size_t i = 0; i <= n; ++i) {
            H add = outputs[i] & mod_out & ~st.mod_mute[i];
            add += drum_weight & add;
            totals[i] = add;
            modulation[i] = outputs[i] & modulation_mask;
        }
    } else {
        for (size_t i = 0; i <= n; ++i) {
            totals[i] = mod_out;  // 0 in every lane (a constant 0 becomes a byte-wise memset)
            modulation[i] = outputs[i] & modulation_mask;
        }
    }
    modulation[0][2] = static_cast<int16_t>(s.op_mod);  // channel 2's carrier in frame 0
    // The idle modulators left out above (channels 0-2 run frames 1..n, the others 0..n-1).
    for (uint32_t todo = ch.idle_later; todo != 0; todo &= todo - 1) {
        const auto k = static_cast<size_t>(std::countr_zero(todo));
        idle_modulator(ch, k, st.mod_in, modulation, k < 3 ? 1 : 0, k < 3 ? n : n - 1);
    }
    // Carriers: frames 0..n-1 (channel 2's from frame 0, channels 0 and 1 from frame 1; slots
    // 15-17 count in the next frame's sum). Frames are independent here.
    const H now_lanes = lane < 6;
    const H car_weight = lane >= 6;  // the drums' carriers count twice
    std::array<uint16_t, kUsed> car_entry{};
    std::array<H, kLongestLanesStretch> car_values;
    // Frame 0 leaves out carriers 3 and 4 (their frame 0 ran in the last stretch), every frame
    // but the last the idle channels; the last one keeps its table entries for the pipe.
    if (n == 1) {
        carrier_frame<true, true>(st.car_in[0] + modulation[0], st.car_att[0], ch, outputs_of, 3u,
                                  car_values[0], car_entry.data());
    } else {
        carrier_frame<true, false>(st.car_in[0] + modulation[0], st.car_att[0], ch, outputs_of,
                                   3u | ch.idle, car_values[0], car_entry.data());
        std::array<size_t, kUsed> playing{};
        size_t count = 0;
        for (uint32_t todo = ~ch.idle & 0x1ffu; skip_idle_carriers && todo != 0; todo &= todo - 1)
            playing[count++] = static_cast<size_t>(std::countr_zero(todo));
        if (skip_idle_carriers && count <= 6) {
            playing_carriers_of(count, st, modulation, ch, outputs_of, playing, n, car_values,
                                car_active, now_lanes, car_weight, totals.data());
        } else {
            for (size_t i = 1; i + 1 < n; ++i) {
                if (i >= kSumLag) {
                    carrier_sums(car_values[i - kSumLag], st.car_mute[i - kSumLag],
                                 i - kSumLag == 0 ? car_active.first : car_active.used, now_lanes,
                                 car_weight, &totals[i - kSumLag]);
                }
                if (skip_idle_carriers)
                    carrier_frame<true, false>(st.car_in[i] + modulation[i], st.car_att[i], ch,
                                               outputs_of, ch.idle, car_values[i],
                                               car_entry.data());
                else
                    carrier_frame<false, false>(st.car_in[i] + modulation[i], st.car_att[i], ch,
                                                outputs_of, 0, car_values[i], car_entry.data());
            }
        }
        carrier_frame<false, true>(st.car_in[n - 1] + modulation[n - 1], st.car_att[n - 1], ch,
                                   outputs_of, 0, car_values[n - 1], car_entry.data());
    }
    // The frames whose sums the loop left.
    for (size_t i = n > kSumLag + 1 ? n - kSumLag - 1 : 0; i < n; ++i)
        carrier_sums(car_values[i], st.car_mute[i], i == 0 ? car_active.first : car_active.used,
                     now_lanes, car_weight, &totals[i]);
    frame_sums(totals.data(), n + 1, sums);
    // Carriers 3 and 4 of frame n: only their earlier stages, for the pipe.
    for (size_t k = 0; k < 2; ++k) {
        ch.car_input[k] = static_cast<uint32_t>(st.car_in[n][k] + modulation[n][k]);
        ch.car_entry[k] = ch.car_wave[k][ch.car_input[k] & 1023];
    }
    for (size_t k = 6; k < kUsed; ++k)
        ch.car_entry[k] = car_entry[k];

    // What the pipe registers keep: slots 15-17 of frame n-1, slots 0-4 of frame n (the
    // operator stage left their table entries and phase inputs).
    const auto note = [&pipe](int j, uint16_t entry, int16_t muted) {
        const int bit = pipe_bit(j);
        pipe.gate_sign |= (static_cast<uint32_t>(entry) >> 14) << (2 * bit);
        pipe.mute |= (muted ? 1u : 0u) << bit;
    };
    note(15, ch.car_entry[6], st.car_mute[n - 1][6]);
    note(16, ch.car_entry[7], st.car_mute[n - 1][7]);
    note(17, ch.car_entry[8], st.car_mute[n - 1][8]);
    note(0, ch.mod_entry[0], st.mod_mute[n][0]);
    note(1, ch.mod_entry[1], st.mod_mute[n][1]);
    note(2, ch.mod_entry[2], st.mod_mute[n][2]);
    note(3, ch.car_entry[0], st.car_mute[n][0]);
    note(4, ch.car_entry[1], st.car_mute[n][1]);
    // Slot 3's exponent stage, slot 4's log-sine stage and attenuation.
    uint32_t a =
        log_sine_stage(tab, ch.car_input[0]) + (static_cast<uint32_t>(st.car_att[n][0]) << 3);
    if (a & 4096) a = 4095;
    s.op_exp = tab.exponent[a & 255];
    s.op_shift = static_cast<uint8_t>((a >> 8) & 15);
    s.op_logsin = log_sine_stage(tab, ch.car_input[1]);
    s.eg_out = static_cast<uint16_t>(st.car_att[n][1]);

    store_side(m, s, 0);
    store_side(c, s, 3);
    for (size_t k = 0; k < kUsed; ++k) {
        s.fb_last[k] = static_cast<uint16_t>(ch.last[k] & 0x1fff);
        s.fb_prev[k] = static_cast<uint16_t>(ch.prev[k] & 0x1fff);
    }
    s.op_mod = static_cast<uint16_t>(modulation[n][2]);
    s.hh_bits = static_cast<uint8_t>(hh_bits);
    s.tc_bits = static_cast<uint8_t>(tc_bits);
}

}  // namespace

void run_lanes(Opl2State& s, const SteadyPlan& plan, const Tables& tab, const Frames& frames,
               size_t n, int32_t* sums, PipeBits& pipe) {
    lanes(s, plan, tab, frames, n, sums, pipe);
}

}  // namespace voxar::chips::opl2

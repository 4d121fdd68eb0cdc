#include "chips/opl2_block.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "chips/opl2_idle.h"
#include "chips/opl2_operator.h"

namespace voxar::chips::opl2 {

namespace {

// A counter's 1 + lowest set bit where that is among bits 0..12, else 0 (bit 13 set first).
constexpr std::array<uint8_t, 14> kClockShift = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0};

// `count` frames' tremolo from `at` on, sixteen at a time (the stores run on into the next
// frames, which are filled after, or into the padding past frame n). Only where the blocks run.
[[gnu::target("avx2")]] void fill_tremolo(int16_t* at, size_t count, int16_t value) {
    const __m256i v = _mm256_set1_epi16(value);
    for (size_t k = 0; k < count; k += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + k), v);
}

// The once-per-sample counters through the stretch: each frame's inputs, and the counters of
// `s` moved on as n samples leave them. What the events latch from the phases (the hi-hat and
// cymbal bits) is set by the lanes, which own those phases. The LFSR jumps over the stretch at
// once; the drums of rhythm mode step it frame by frame from where it began. For the lanes
// (kLanes) each frame's row as a pointer and its step keys; for the narrow path the list of
// the frames in which one of `wanted` steps instead.
//
// The events of sample_events<17>, advance_lfo and sample_events<0> as a steady sample has
// them (test bits clear, timers idle, so no CSM key and no timer start), on local copies of
// the counters so that they stay in registers through the stores to `f`.
template <bool kLanes>
void gather_frames(Opl2State& s, SteadyPlan& p, const Tables& tab, size_t n, uint64_t wanted,
                   Frames& f) {
    uint32_t noise = s.noise & 0x7fffff;
    f.increment = f.increment_after = steady_increments(p, s, s.vib_pos);
    f.vibrato_step = n + 1;
    const bool rhythm = p.rhythm;
    const uint32_t tremolo_shift = p.tremolo_shift;
    uint32_t eg_timer = s.eg_timer;
    bool carry = s.eg_timer_carry, subcnt = s.eg_subcnt;
    uint32_t eg_shift = s.eg_shift, eg_low = s.eg_timer_low;
    uint32_t lfo = s.lfo, vib_pos = s.vib_pos;
    uint32_t trem_value = s.trem_value, trem_out = s.trem_out;
    bool trem_down = s.trem_down, trem_limit = s.trem_limit, trem_step = s.trem_step;
    // The envelope clock: slot cycle 0 latches it after the counter moved, and the bit-serial
    // counter moves every second sample. The frames go by pairs, one with the sub-counter clear
    // (which latches the counter into new rows of step masks) and one with it set (which moves
    // the counter). A row is (sub-counter, 1 + lowest set counter bit, counter bits 1..0), as
    // one index into the tables' rows laid end to end.
    constexpr size_t kSubRows = 14 * 4;
    const uint8_t* const rows = tab.eg_steps[0][0][0].data();
    f.rows = rows;
    const uint64_t* const row_keys = &tab.eg_step_keys[0][0][0];
    f.row_keys = row_keys;
    // Counter values 4m + 1, 4m + 2 and 4m + 3 latch the same rows whatever m (lowest set bit 0,
    // 1, 0): the fixed rows, three frames in four. The rate keys that step in them (rates 10 and
    // up) the narrow path tests frame by frame; the others it finds in its list, and they step
    // only with the sub-counter set, so only those frames are looked at.
    constexpr size_t kOdd = 1 * 4 + 1, kTwo = 2 * 4 + 2, kThree = 1 * 4 + 3;
    constexpr std::array<size_t, 6> kFixedRows = {kOdd,   kSubRows + kOdd,  kTwo, kSubRows + kTwo,
                                                  kThree, kSubRows + kThree};
    uint64_t fixed_keys = 0;
    for (const size_t row : kFixedRows)
        fixed_keys |= row_keys[row];
    f.dense_step_keys = fixed_keys;
    const uint64_t listed_keys = wanted & ~fixed_keys;
    uint64_t any_keys = kLanes ? 0 : wanted & fixed_keys;
    size_t listed = 0;  // the narrow path's step frames so far
    const auto list = [&](size_t i, size_t row) {
        const uint64_t keys = row_keys[row] & listed_keys;
        f.step_frames[listed] = static_cast<uint16_t>(i);
        f.step_frame_keys[listed] = keys;
        listed += keys != 0 ? 1 : 0;
        any_keys |= keys;
    };
    const auto put = [&](size_t i, size_t row) {
        f.row[i] = static_cast<uint8_t>(row);
        if constexpr (kLanes) {
            f.steps[i] = rows + row * 65;
            f.step_keys[i] = row_keys[row];
            any_keys |= row_keys[row];
        } else {
            if (row >= kSubRows) list(i, row);
        }
    };
    const auto count = [&eg_timer, &carry] {
        ++eg_timer;
        carry = (eg_timer >> 18) != 0;
        eg_timer &= 0x3ffff;
    };
    size_t latch = eg_shift * 4 + eg_low;
    const auto latch_counter = [&eg_timer, &carry, &latch, &count] {
        const auto lowest = static_cast<size_t>(std::countr_zero(eg_timer | (1u << 13)));
        latch = kClockShift[lowest] * size_t{4} + (eg_timer & 3);
        if (carry) [[unlikely]]  // the carry out of bit 17 wraps round
            count();
    };
    put(0, (subcnt ? kSubRows : 0) + latch);
    size_t at = 0;  // the frame last filled in
    if (!subcnt && n > 0) {
        put(++at, kSubRows + latch);
        count();
    }
    if (!carry && eg_timer + kLongestBlock / 2 + 1 < 0x40000) {
        // No carry out of bit 17 in reach: the counter moves by one a pair.
        const auto pair = [&](size_t i, size_t clear_row) {
            f.row[i] = static_cast<uint8_t>(clear_row);
            f.row[i + 1] = static_cast<uint8_t>(kSubRows + clear_row);
            if constexpr (kLanes) {
                f.steps[i] = rows + clear_row * 65;
                f.steps[i + 1] = rows + (kSubRows + clear_row) * 65;
                const uint64_t keys = row_keys[clear_row];
                const uint64_t set_keys = row_keys[kSubRows + clear_row];
                f.step_keys[i] = keys;
                f.step_keys[i + 1] = set_keys;
                any_keys |= keys | set_keys;
            } else {
                list(i + 1, kSubRows + clear_row);
            }
        };
        const auto latch_of = [](uint32_t timer) {
            const auto lowest = static_cast<size_t>(std::countr_zero(timer | (1u << 13)));
            return kClockShift[lowest] * size_t{4} + (timer & 3);
        };
        // From a counter value that is a multiple of 4 on, four pairs at a time, only the first
        // worked out (the other three latch the fixed rows).
        for (; at + 2 <= n && (eg_timer & 3) != 0; at += 2) {
            latch = latch_of(eg_timer);
            pair(at + 1, latch);
            ++eg_timer;
        }
        if (at + 8 <= n) {
            // The narrow path's eight rows as one word (the blocks run on x86-64 only: little
            // end first), the fixed ones in bytes 2-7.
            uint64_t fixed_word = 0;
            for (size_t k = 0; k < 6; ++k)
                fixed_word |= uint64_t{kFixedRows[k]} << (8 * (k + 2));
            for (; at + 8 <= n; at += 8) {
                const size_t first = latch_of(eg_timer);
                if constexpr (kLanes) {
                    pair(at + 1, first);
                    pair(at + 3, kOdd);
                    pair(at + 5, kTwo);
                    pair(at + 7, kThree);
                } else {
                    const uint64_t word = fixed_word | first | (kSubRows + first) << 8;
                    std::memcpy(&f.row[at + 1], &word, sizeof word);
                    list(at + 2, kSubRows + first);
                }
                eg_timer += 4;
            }
            latch = kThree;
            if constexpr (kLanes) any_keys |= fixed_keys;
        }
        for (; at + 2 <= n; at += 2) {
            latch = latch_of(eg_timer);
            pair(at + 1, latch);
            ++eg_timer;
        }
    }
    for (; at + 2 <= n; at += 2) {
        latch_counter();
        put(at + 1, latch);
        put(at + 2, kSubRows + latch);
        count();
    }
    if (at < n) {
        latch_counter();
        put(++at, latch);
    }
    eg_shift = static_cast<uint32_t>(latch / 4);
    eg_low = static_cast<uint32_t>(latch % 4);
    f.any_step_keys = any_keys;
    f.step_frames[listed] = static_cast<uint16_t>(n + 1);
    subcnt = subcnt != ((n & 1) != 0);
    // The sample counter, tremolo and vibrato position from one frame to the next: slot cycle
    // 17 notes the tremolo's step (due every 64 samples), the end of cycle 17 moves the counter
    // and every 1024 samples the vibrato position (at most once in a stretch), slot cycle 0
    // latches the tremolo and then steps it. The latch's turning points are looked at only
    // where it changes (with the same latch the limit is the one already noted), and between a
    // latch that stands and the next step nothing moves but the counter.
    auto tremolo = static_cast<int16_t>(trem_out >> tremolo_shift);
    f.tremolo[0] = tremolo;
    f.tremolo_move_count = 0;
    for (size_t i = 0; i < n;) {
        trem_step = (lfo & 63) == 63;
        if (lfo == 1023) [[unlikely]] {
            vib_pos = (vib_pos + 1) & 7;
            f.vibrato_step = i + 1;
            f.increment_after = steady_increments(p, s, static_cast<int>(vib_pos));
        }
        lfo = (lfo + 1) & 1023;
        if ((trem_value & 0x7f) != trem_out) {
            trem_out = trem_value & 0x7f;
            const auto moved = static_cast<int16_t>(trem_out >> tremolo_shift);
            if (moved != tremolo)  // a step every 64 samples
                f.tremolo_moves[f.tremolo_move_count++] = static_cast<uint16_t>(i + 1);
            tremolo = moved;
            const bool limit = trem_out == 0 || (trem_out & 105) == 105;
            if (limit && !trem_limit) trem_down = !trem_down;
            trem_limit = limit;
        }
        if (trem_step) trem_value = (trem_value + (trem_down ? 0x1ff : 1)) & 0x1ff;
        f.tremolo[++i] = tremolo;
        // A latch that stands (a step leaves it to change in the next frame, so none came just
        // now): the frames up to the next step, whose step flags are clear.
        if ((trem_value & 0x7f) == trem_out) {
            const size_t still = std::min<size_t>(n - i, 63 - (lfo & 63));
            fill_tremolo(&f.tremolo[i + 1], still, tremolo);
            i += still;
            lfo += static_cast<uint32_t>(still);  // short of the step, so short of 1024
        }
    }
    f.noise = noise;
    if (n > 0) {
        s.t1_start = s.timer_control & 0x01;
        s.csm_keyon = false;  // no timer 1 load while the timers are idle
    }
    s.eg_timer = eg_timer;
    s.eg_timer_carry = carry;
    s.eg_subcnt = subcnt;
    s.eg_shift = static_cast<uint8_t>(eg_shift);
    s.eg_timer_low = static_cast<uint8_t>(eg_low);
    s.lfo = static_cast<uint16_t>(lfo);
    s.vib_pos = static_cast<uint8_t>(vib_pos);
    s.trem_value = static_cast<uint16_t>(trem_value);
    s.trem_out = static_cast<uint8_t>(trem_out);
    s.trem_down = trem_down;
    s.trem_limit = trem_limit;
    s.trem_step = trem_step;
    s.noise = noise_after_samples(noise, static_cast<uint32_t>(n));
    s.rhythm_latched = rhythm;
}

// The 18-bit sums the accumulator latches, eight at a time (the blocks run only where the CPU has
// AVX2; a plain loop here stays scalar at -O2).
[[gnu::target("avx2")]] void latch_sums(const int32_t* sums, int32_t* latched, size_t n) {
    const __m256i mask = _mm256_set1_epi32(0x3ffff);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(latched + i), _mm256_and_si256(v, mask));
    }
    for (; i < n; ++i)
        latched[i] = sums[i] & 0x3ffff;
}

}  // namespace

bool steady_blocks_available() {
#if defined(__x86_64__)
    // The lane code and the narrow path use BMI2's shifts as well.
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    return available;
#else
    return false;
#endif
}

void run_steady_block(Opl2State& s, SteadyPlan& plan, const Tables& tab, int32_t* latched,
                      size_t n) {
    if (plan.rhythm && n > kLongestLanesStretch) {
        for (size_t done = 0; done < n; done += kLongestLanesStretch)
            run_steady_block(s, plan, tab, latched + done,
                             std::min(kLongestLanesStretch, n - done));
        return;
    }
    std::array<int32_t, kLongestBlock + 1> sums{};
    // Slots 3 and 4 of frame 0 leave the pipe first, before their successors take it.
    sums[0] = s.accumulator + steady_pipe_tail(s, tab);
    Frames frames;
    PipeBits pipe;
    // Outside rhythm mode the narrow path, which takes fewer instructions than the lanes did at
    // any count of playing channels and, two channels side by side, no more time; the lanes run
    // rhythm mode.
    if (!plan.rhythm) {
        const uint32_t idle = idle_channels(s, plan);
        gather_frames<false>(s, plan, tab, n, plain_rate_keys(plan, idle), frames);
        run_narrow(s, plan, tab, frames, n, idle, sums.data(), pipe);
    } else {
        gather_frames<true>(s, plan, tab, n, 0, frames);
        run_lanes(s, plan, tab, frames, n, sums.data(), pipe);
    }
    latch_sums(sums.data(), latched, n);
    s.accumulator = sums[n] & 0x3ffff;
    s.op_mute_pipe = static_cast<uint8_t>(even_bits(pipe.gate_sign));
    s.op_sign_pipe = static_cast<uint8_t>(even_bits(pipe.gate_sign >> 1));
    s.eg_mute_pipe = static_cast<uint8_t>(pipe.mute);
    s.connect_pipe = plan.connect_pipe;
    s.fb_pipe = plan.fb_pipe;
}

}  // namespace voxar::chips::opl2

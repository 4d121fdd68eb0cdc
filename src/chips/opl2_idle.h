// A silent OPL2 carried over many samples at once: the counters, the noise LFSR and the
// modulators' feedback history in closed form, as that many idle samples (opl2_steady.h) leave
// them. Internal to src/chips.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "chips/opl2_common.h"

namespace voxar::chips::opl2 {

// --- noise ---

// The noise LFSR is linear over GF(2) (the new bit is an XOR of two old ones), so a jump over
// many steps is a 23 x 23 bit matrix, kept as the images of the 23 one-bit words.
using NoiseJump = std::array<uint32_t, 23>;

constexpr uint32_t jump_noise(const NoiseJump& jump, uint32_t noise) {
    uint32_t out = 0;
    for (; noise != 0; noise &= noise - 1)
        out ^= jump[static_cast<size_t>(std::countr_zero(noise))];
    return out;
}

// The jumps over 2^k samples (18 steps each), k = 0..31, by repeated squaring.
constexpr std::array<NoiseJump, 32> make_noise_jumps() {
    std::array<NoiseJump, 32> jumps{};
    for (int b = 0; b < 23; ++b)
        jumps[0][static_cast<size_t>(b)] = noise_after_18_steps(1u << b);
    for (size_t k = 1; k < jumps.size(); ++k)
        for (size_t b = 0; b < 23; ++b)
            jumps[k][b] = jump_noise(jumps[k - 1], jumps[k - 1][b]);
    return jumps;
}
inline constexpr std::array<NoiseJump, 32> kNoiseJumps = make_noise_jumps();

// The noise word after `samples` samples.
constexpr uint32_t noise_after_samples(uint32_t noise, uint32_t samples) {
    for (size_t k = 0; samples != 0; ++k, samples >>= 1)
        if (samples & 1) noise = jump_noise(kNoiseJumps[k], noise);
    return noise;
}
static_assert(noise_after_samples(0x201, 3) ==
              noise_after_18_steps(noise_after_18_steps(noise_after_18_steps(0x201))));
static_assert(noise_after_samples(0x7fffff, 1) == noise_after_18_steps(0x7fffff));

// --- counters ---

// The once-per-sample counters over `samples` idle samples in which the envelope counter does
// not wrap (see advance_idle_counters).
inline void advance_idle_counters_unwrapped(Opl2State& s, uint32_t samples, bool rhythm) {
    // The event at slot cycle 0 of sample t sees the sub-counter toggled t + 1 times: set on the
    // even samples when it starts clear, on the odd ones when it starts set. The counter's bits
    // are latched in the samples where it reads clear, before it advances; the last such sample
    // gives what is latched at the end.
    const bool sub0 = s.eg_subcnt;
    const auto advances = [sub0](uint32_t m) { return sub0 ? m / 2 : (m + 1) / 2; };  // in [0, m)
    const int64_t last_latch = sub0 ? static_cast<int64_t>((samples - 1) & ~1u)
                                    : static_cast<int64_t>(samples) - 2 + (samples & 1 ? 0 : 1);
    if (last_latch >= 0)
        latch_envelope_clock(s, s.eg_timer + advances(static_cast<uint32_t>(last_latch)));
    s.eg_timer += advances(samples);
    s.eg_subcnt = sub0 != ((samples & 1) != 0);

    // Tremolo: the counter steps in the samples that begin with (lfo & 63) == 63. Between two
    // steps every sample latches the same value, so after the first of them nothing moves.
    const uint32_t lfo0 = s.lfo;
    for (uint32_t t = 0; t < samples;) {
        const uint32_t at = (lfo0 + t) & 63;
        s.trem_out = s.trem_value & 0x7f;
        step_tremolo(s, at == 63);
        t += at == 63 ? 1 : 63 - at;  // to the next stepping sample
    }

    // The vibrato position moves each time the 10-bit LFO counter passes 1023.
    s.vib_pos = static_cast<uint8_t>((s.vib_pos + (lfo0 + samples) / 1024) & 7);
    s.lfo = static_cast<uint16_t>((lfo0 + samples) & 1023);

    s.rhythm_latched = rhythm;
    s.t1_start = s.timer_control & 0x01;
    s.csm_keyon = (s.reg08 & 0x80) && s.t1_load;
}

// The once-per-sample counters (envelope clock, LFO and vibrato position, tremolo) after
// `samples` idle samples, as the events of slot cycles 12, 17 and 0 leave them. Timers stopped
// and test bits clear (a steady chip). What a sample latches only for its own slots (the rhythm
// phase bits, the tremolo step) is left: the caller runs one more sample on its own, which sets
// them again before any slot reads them.
inline void advance_idle_counters(Opl2State& s, uint32_t samples, bool rhythm) {
    while (samples != 0) {
        // The 18-bit envelope counter advances every second sample; where it wraps (every 2^19
        // samples, about 10.5 s) its carry adds one more: those few samples one by one.
        const uint32_t room = 0x3ffff - s.eg_timer;
        const uint32_t unwrapped = s.eg_timer_carry ? 0 : 2 * room + (s.eg_subcnt ? 1 : 0);
        if (unwrapped == 0) {
            sample_events<12>(s, rhythm);
            sample_events<17>(s, rhythm);
            advance_lfo(s);
            sample_events<0>(s, rhythm);
            --samples;
            continue;
        }
        const uint32_t run = std::min(samples, unwrapped);
        advance_idle_counters_unwrapped(s, run, rhythm);
        samples -= run;
    }
}

// --- feedback history ---

// A silent modulator's output is the sign of its phase input (phase bits 18..9 plus the
// feedback) in waveform 0, 0 in the others: -1 or 0. With feedback on, the history of two such
// values adds -1 (1023) to the 10-bit phase input when either is -1 and nothing otherwise, which
// changes the sign only where the phase input is 0 or 512 ("open" below); elsewhere the output
// follows the phase alone.
//
// `last`, `prev` (1 for -1, 0 for 0) after `samples` samples of a modulator in waveform 0 whose
// phase before its step in sample t is `phase` + t * `step`.
inline void advance_feedback_history(uint32_t& last, uint32_t& prev, uint32_t phase, uint32_t step,
                                     uint32_t samples, bool feedback) {
    if (samples == 0) return;
    const auto at = [phase, step](uint32_t t) { return (phase + t * step) & 0x7ffff; };
    const auto sign = [&at](uint32_t t) { return (at(t) >> 18) & 1; };
    const auto open = [&at, feedback](uint32_t t) { return feedback && (at(t) & 0x3fe00) == 0; };
    const auto known = [&open](int64_t t) { return t < 0 || !open(static_cast<uint32_t>(t)); };

    // The last two outputs depend on earlier ones only through a run of open samples: go back to
    // the latest point whose two predecessors are known outright, then forward from there.
    constexpr uint32_t kLongestWalk = 8;
    uint32_t from = samples;
    while (!(known(static_cast<int64_t>(from) - 1) && known(static_cast<int64_t>(from) - 2))) {
        if (--from + kLongestWalk < samples) {
            from = 0;  // a long open run: the phase creeps or stands still (handled below)
            break;
        }
    }
    const auto before = [&](uint32_t t, uint32_t back) {  // output of sample t - back
        if (t >= back) return sign(t - back);
        return t + 1 == back ? last : prev;
    };
    uint32_t x = before(from, 1), y = before(from, 2);
    // A phase that stands still, or flips bit 18 only, repeats with period 1 or 2: so does the
    // history (4 values) after a few samples; a cycle found, whole periods are skipped.
    bool look_for_cycle = (step & 0x3ffff) == 0;
    std::array<int32_t, 8> seen;
    seen.fill(-1);
    for (uint32_t t = from; t < samples; ++t) {
        if (look_for_cycle) {
            const size_t key = x | (y << 1) | ((t & 1) << 2);
            if (seen[key] >= 0) {
                const uint32_t period = t - static_cast<uint32_t>(seen[key]);
                t += (samples - t) / period * period;
                look_for_cycle = false;
                if (t >= samples) break;
            } else {
                seen[key] = static_cast<int32_t>(t);
            }
        }
        const uint32_t v = sign(t) ^ (open(t) ? (x | y) : 0);
        y = x;
        x = v;
    }
    last = x;
    prev = y;
}

}  // namespace voxar::chips::opl2

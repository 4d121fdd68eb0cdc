#include "chips/opl2_block.h"

#include "chips/opl2_idle.h"
#include "chips/opl2_operator.h"

namespace voxar::chips::opl2 {

namespace {

// The once-per-sample counters through the stretch: each frame's inputs, and the counters of
// `s` moved on as n samples leave them. What the events latch from the phases (the hi-hat and
// cymbal bits) is set by the lanes, which own those phases. Only rhythm mode reads the noise of
// each frame; otherwise the LFSR jumps over the stretch at once.
void gather_frames(Opl2State& s, SteadyPlan& p, const Tables& tab, size_t n, Frames& f) {
    uint32_t noise = s.noise & 0x7fffff;
    f.increment = f.increment_after = steady_increments(p, s, s.vib_pos);
    f.vibrato_step = n + 1;
    const uint8_t vib_pos = s.vib_pos;
    for (size_t i = 0;; ++i) {
        f.steps[i] = tab.eg_steps[s.eg_subcnt][s.eg_shift][s.eg_timer_low].data();
        f.tremolo[i] = static_cast<int16_t>(s.trem_out >> p.tremolo_shift);
        if (s.vib_pos != vib_pos && f.vibrato_step > n) {
            f.vibrato_step = i;
            f.increment_after = steady_increments(p, s, s.vib_pos);
        }
        if (p.rhythm) f.noise[i] = noise;
        if (i == n) break;
        sample_events<17>(s, false);
        advance_lfo(s);
        sample_events<0>(s, p.rhythm);
        if (p.rhythm) noise = noise_after_18_steps(noise);
    }
    s.noise = p.rhythm ? noise : noise_after_samples(noise, static_cast<uint32_t>(n));
    s.rhythm_latched = p.rhythm;
}

}  // namespace

bool steady_blocks_available() {
#if defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

void run_steady_block(Opl2State& s, SteadyPlan& plan, const Tables& tab, int32_t* latched,
                      size_t n) {
    std::array<int32_t, kLongestBlock + 1> sums{};
    // Slots 3 and 4 of frame 0 leave the pipe first, before their successors take it.
    sums[0] = s.accumulator + steady_pipe_tail(s, tab);
    Frames frames;
    gather_frames(s, plan, tab, n, frames);
    PipeBits pipe;
    run_lanes(s, plan, tab, frames, n, sums.data(), pipe);
    for (size_t i = 0; i < n; ++i)
        latched[i] = sums[i] & 0x3ffff;
    s.accumulator = sums[n] & 0x3ffff;
    s.op_mute_pipe = static_cast<uint8_t>(even_bits(pipe.gate_sign));
    s.op_sign_pipe = static_cast<uint8_t>(even_bits(pipe.gate_sign >> 1));
    s.eg_mute_pipe = static_cast<uint8_t>(pipe.mute);
    s.connect_pipe = plan.connect_pipe;
    s.fb_pipe = plan.fb_pipe;
}

}  // namespace voxar::chips::opl2

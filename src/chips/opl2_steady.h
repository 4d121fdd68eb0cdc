// The OPL2 model's steady samples: whole samples in which nothing changes but what the slots
// compute, run stage by stage over all slots instead of slot cycle by slot cycle.
#pragma once

#include <array>
#include <cstdint>

#include "chips/opl2.h"
#include "chips/opl2_common.h"

namespace voxar::chips::opl2 {

// While no register waits for its hand-over, the test register and the timers are clear and CSM
// is not keying, nothing changes inside a sample but what the slots themselves compute. Such a
// sample runs in stages instead of slot cycle by slot cycle: the 18 envelope steps side by side
// (they are independent of each other), the 18 phase steps, then the operators channel by channel
// (a carrier takes its modulator's output of the same sample). The arithmetic and its inputs are
// those of the slot cycles; a run goes from the write point (slot cycle 5) to the next and leaves
// the latches as the slot cycles would: slots 3 and 4 of the next sample are still in the pipe.
//
// No write reaches the chip inside a generate call, and once a sample is steady every later one
// of the call is: no register changes any more. What the slots read from the registers is then
// gathered once into a plan, in parallel arrays by slot and in 16-bit lanes for the envelopes.

// The 18 envelope generators side by side in 16-bit lanes: three SSE2 registers of eight, the
// last six lanes padding that nothing reads.
using Lanes = int16_t __attribute__((vector_size(16)));
constexpr int kLaneGroups = 3;
constexpr int kLanes = 8 * kLaneGroups;

// What the steady samples of one generate call read from the registers.
struct SteadyPlan {
    bool rhythm = false;
    bool any_keyon = false;      // a key or drum bit is on: no sample of the call can be idle
    uint32_t tremolo_shift = 4;  // BDh bit 7: 4.8 dB deep (shift 2) or 1.2 dB (shift 4)
    std::array<uint8_t, kSlots> keyon{};  // the slot's key, or its drum bit in rhythm mode
    std::array<uint8_t, kSlots> attack_max{};
    std::array<std::array<uint8_t, 4>, kSlots> rate_key{};  // per envelope state, as SlotParams
    std::array<const uint16_t*, kSlots> wave{};             // the slot's waveform in Tables::wave
    std::array<uint8_t, kChannels> connect{}, feedback{};
    uint8_t connect_pipe = 0;          // the connection bits the pipe holds at every run's end
    std::array<uint8_t, 2> fb_pipe{};  // the feedback levels read in slot cycles 3 and 4
    // Phase steps per vibrato position, worked out the first time a position is needed.
    std::array<std::array<uint32_t, kSlots>, 8> increment{};
    uint32_t increment_ready = 0;  // bit per vibrato position
    // The envelope's inputs in 16-bit lanes: key (-1 or 0), KSL plus TL, tremolo mask, sustain.
    std::array<Lanes, kLaneGroups> keyon_lanes{}, ksl_tl_lanes{}, am_lanes{}, sustain_lanes{};
};

// The phase steps of every slot at vibrato position `vib_pos` (vibrato bends the F-number).
void fill_increments(SteadyPlan& p, const Opl2State& s, int vib_pos);

// The phase steps at `vib_pos`, worked out the first time they are needed; the position moves
// every 1024 samples.
inline const uint32_t* steady_increments(SteadyPlan& p, const Opl2State& s, int vib_pos) {
    if (!(p.increment_ready & (1u << vib_pos))) [[unlikely]]
        fill_increments(p, s, vib_pos);
    return p.increment[vib_pos].data();
}

// The plan for the registers of `s`, which must be steady.
SteadyPlan make_steady_plan(const Opl2State& s, const Tables& tab);

// A plan made for `s` before the slots in `slots` (a bit per slot) took registers over, or
// their channels did, made for it as it is now (BDh, 08h and the other channels unchanged): as
// make_steady_plan would make it.
void refresh_steady_plan(SteadyPlan& p, const Opl2State& s, const Tables& tab, uint32_t slots);

// One steady sample of `s` from the write point to the next, by the plan made for its registers;
// returns the accumulator as latched for the DAC on the way (at slot cycle 17).
int32_t run_steady_sample(Opl2State& s, SteadyPlan& plan, const Tables& tab);

// Whether the next samples of `s` (steady, with `plan` made for its registers) are idle and can
// run many at once: every slot released to the bottom with its key off (see all_slots_idle in
// opl2_steady.cpp), the sum of the last sample 0 and the modulators' feedback history already
// the signs of gated-off outputs. With no write, such a chip stays so.
bool can_run_idle(const Opl2State& s, const SteadyPlan& plan);

// `samples` (at least 1) idle samples of `s` at once, each of them 0 at the DAC: the state as
// that many steady samples leave it.
void run_idle_samples(Opl2State& s, SteadyPlan& plan, const Tables& tab, size_t samples);

}  // namespace voxar::chips::opl2

// The OPL2's steady samples many at once: the nine channels side by side in SIMD lanes, frame
// after frame through a stretch, with the once-per-sample counters worked out for the stretch
// first. Internal to src/chips.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "chips/opl2.h"
#include "chips/opl2_steady.h"

namespace voxar::chips::opl2 {

// The longest stretch one call runs: the per-sample inputs are gathered for it on the stack.
constexpr size_t kLongestBlock = Opl2::kLongestBlock;
// The longest stretch the lanes run at once (rhythm mode): their per-frame vectors, 32 bytes a
// frame each (about 100 KB at this length), stay well inside the second-level cache; 128 took
// more time, 512 no less. A longer block runs as stretches of this length.
constexpr size_t kLongestLanesStretch = 256;

// What the slots read of their sample frame, for frames 0..n of a stretch.
struct Frames {
    // Each frame's row of envelope step masks per rate key: its index into Tables::eg_steps laid
    // end to end (sub-counter, 1 + lowest set counter bit, counter bits 1..0), and for the lanes
    // the row itself.
    std::array<uint8_t, kLongestBlock + 1> row;
    const uint8_t* rows;                                  // Tables::eg_steps' first row
    std::array<const uint8_t*, kLongestBlock + 1> steps;  // only where run_lanes runs
    std::array<uint64_t, kLongestBlock + 1> step_keys;    // only where run_lanes runs
    // Attenuation, 0.1875 dB units; filled sixteen frames at a time, so 15 more at the end.
    std::array<int16_t, kLongestBlock + 1 + 15> tremolo;
    // The rate keys that step in some frame of 0..n; for run_narrow only those it asked for,
    // the ones of the fixed rows (below) whether or not the stretch holds one.
    uint64_t any_step_keys;
    // For run_narrow, in place of step_keys: the rate keys that step in the fixed rows (those
    // of counter values 4m + 1 to 4m + 3, three frames in four), to be tested frame by frame
    // from the rows' keys; and the frames in which one of the others that it asked for steps,
    // in order, with those keys, frame n + 1 after the last.
    uint64_t dense_step_keys;
    const uint64_t* row_keys;  // Tables::eg_step_keys laid end to end, as `row` indexes it
    std::array<uint16_t, kLongestBlock + 2> step_frames;
    std::array<uint64_t, kLongestBlock + 1> step_frame_keys;
    // The frames whose tremolo differs from the frame before's (every 64 samples at most).
    std::array<uint16_t, kLongestBlock / 64 + 2> tremolo_moves;
    size_t tremolo_move_count;
    uint32_t noise;  // the LFSR at slot cycle 5 of frame 0 (the drums step it frame by frame)
    // The phase steps per slot before frame `vibrato_step` and from it (the vibrato position
    // moves every 1024 samples: at most once in a stretch).
    const uint32_t* increment;
    const uint32_t* increment_after;
    size_t vibrato_step;
};

// The slots' bits for the pipe registers, as their last frame leaves them.
struct PipeBits {
    uint32_t gate_sign = 0;  // two bits per pipe slot at 2 x pipe_bit
    uint32_t mute = 0;       // a bit per pipe slot at pipe_bit
};

// Whether this CPU runs the blocks (the lanes and the narrow path: AVX2 and BMI2); without it
// steady samples run one at a time.
bool steady_blocks_available();

// `n` (1 to kLongestBlock) steady samples of `s` by `plan`, which must be made for its
// registers: the state as that many run_steady_sample calls leave it, and in `latched` the sum
// each of them returns. Only where steady_blocks_available().
//
// A stretch is seen as the die's sample frames (slot cycles 0-17): slots 5-17 run frames 0 to
// n-1 of the stretch, slots 0-4 frames 1 to n (their cycles come after the write point, in the
// next frame), each with its frame's envelope clock, tremolo and vibrato. A slot's output counts
// in the sum latched in its own frame (slots 0-14) or the next (15-17); slots 3 and 4 of the
// last frame are left in the pipe, where the first frame found their predecessors.
void run_steady_block(Opl2State& s, SteadyPlan& plan, const Tables& tab, int32_t* latched,
                      size_t n);

// The slots' part of a stretch in rhythm mode, of up to kLongestLanesStretch samples, in lanes
// (opl2_lanes.cpp): envelopes, phases, feedback history, operators and the pipe stages of slots
// 3 and 4; `sums` gets the n + 1 sums (latched in frames 0..n-1, then the one begun), added to
// what it holds.
void run_lanes(Opl2State& s, const SteadyPlan& plan, const Tables& tab, const Frames& frames,
               size_t n, int32_t* sums, PipeBits& pipe);

// A bit per channel whose two slots are released to the bottom with their key off (outside
// rhythm mode): such a channel stays so until a write, its outputs gated off.
uint32_t idle_channels(const Opl2State& s, const SteadyPlan& plan);

// A bit per rate key that the envelopes of the channels not in `idle` can step by outside
// attack (decay, sustain and release): the step frames run_narrow looks for.
uint64_t plain_rate_keys(const SteadyPlan& plan, uint32_t idle);

// The contract of run_lanes with only the channels not in `idle` run (opl2_narrow.cpp), frame
// by frame; the idle ones carried over the stretch in closed form. Outside rhythm mode only.
void run_narrow(Opl2State& s, const SteadyPlan& plan, const Tables& tab, const Frames& frames,
                size_t n, uint32_t idle, int32_t* sums, PipeBits& pipe);

}  // namespace voxar::chips::opl2

// The OPL2's slot stages as the steady paths run them (opl2_steady.cpp sample by sample,
// opl2_block.cpp channel by channel): the envelope step of a slot in attack, the operator from
// phase input to output, and the output stage of the slots a run leaves in the pipe. Internal to
// src/chips.
#pragma once

#include <array>
#include <cstdint>

#include "chips/opl2_common.h"

namespace voxar::chips::opl2 {

struct AttackStep {
    int state, level;
    bool mute, key_on_edge;
};

// The envelope step of a slot in attack, or whose key goes on from release: the general rule
// of envelope_step, test bits clear.
inline AttackStep steady_attack_step(int state, int level, bool keyon, bool maxrate, int mask) {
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

// One slot's operator from its phase input (phase plus modulation) to the output, a 13-bit
// one's-complement value returned sign-extended; `gate_sign` gets the waveform's gate (bit 0)
// and sign (bit 1) for the pipe registers.
inline int32_t steady_operator(const Tables& tab, const uint16_t* wave, uint32_t ph,
                               uint32_t attenuation, uint32_t& gate_sign) {
    const uint32_t entry = wave[ph & 1023];
    gate_sign = entry >> 14;
    // Log-sine plus attenuation, at most 8183: a shift of 12 or more leaves nothing of the
    // 11-bit mantissa, as the die's clamp to 4095 (shift 15) does. The sign in bit 13 picks the
    // inverted half of the table (-1 for a gated-off output).
    return tab.output[(entry & 0x3fff) + (attenuation << 3)];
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

// The slots the pipe registers hold at the end of every run, from bit 7 to bit 0.
constexpr std::array<int, 8> kPipeSlots = {15, 16, 17, 0, 1, 2, 3, 4};

// The pipe register bit that slot j's bits end a run in: 7 for slot 15 down to 0 for slot 4, -1
// for the slots no longer in the pipe.
constexpr int pipe_bit(int j) {
    for (int b = 0; b < 8; ++b)
        if (kPipeSlots[b] == j) return 7 - b;
    return -1;
}

// Bits 0, 2, 4, ... 14 of x as bits 0..7.
constexpr uint32_t even_bits(uint32_t x) {
    x &= 0x5555;
    x = (x | (x >> 1)) & 0x3333;
    x = (x | (x >> 2)) & 0x0f0f;
    return (x | (x >> 4)) & 0x00ff;
}

// The log-sine stage of a 10-bit phase input: the second and fourth quarters mirrored.
inline uint16_t log_sine_stage(const Tables& tab, uint32_t ph) {
    return tab.log_sine[(ph & 256) ? ~ph & 255 : ph & 255];
}

}  // namespace voxar::chips::opl2

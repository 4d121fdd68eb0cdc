#pragma once
// The FM player's pitch of a note: block (the note byte's octave) in bits 10-12, F-number in bits
// 0-9, from the player's table of twelve F-numbers, C to B. The synthesizer sounds
// F-number x 49716 Hz / 2^(20 - block).
#include <array>
#include <cstdint>

namespace voxar::demosong {

inline constexpr std::array<uint16_t, 12> kFNumbers = {0x157, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA,
                                                       0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287};

constexpr uint16_t FmPitch(uint8_t note) {
    const int semitone = (note & 0x0F) - 1;
    if (semitone < 0 || semitone > 11 || note >> 4 > 7) return 0;
    return static_cast<uint16_t>((note >> 4) << 10 | kFNumbers[static_cast<size_t>(semitone)]);
}

}  // namespace voxar::demosong

#pragma once
// The timer interrupt that carries the player: PIT channel 0 (1 193 182 Hz / divisor, IRQ0 on
// vector 08h) and the interrupt controller's mask register at port 21h.
#include <cstdint>

#include "pc/cpu.h"

namespace voxar::player {

inline constexpr uint8_t kTimerVector = 0x08;
// The smallest divisor the player programs: about 291 ticks a second, the fastest the settings
// offer, so a tick with every wait always leaves the main program time to read Escape.
inline constexpr uint16_t kSmallestTimerDivisor = 0x1000;

// What PIT channel 0 is given for a divisor: at least 1000h; 0 stays 0 (65536, 18.2 Hz).
constexpr uint16_t ProgrammedTimerDivisor(uint16_t divisor) {
    if (divisor == 0 || divisor >= kSmallestTimerDivisor) return divisor;
    return kSmallestTimerDivisor;
}

// Command 36h (channel 0, low then high byte, mode 3, binary) and the divisor, through
// ProgrammedTimerDivisor.
void ProgramTimer0(pc::Cpu& cpu, uint16_t divisor);

// Masks every controller line (port 21h = FFh) and returns the mask found.
uint8_t MaskAllInterruptLines(pc::Cpu& cpu);
void RestoreInterruptMask(pc::Cpu& cpu, uint8_t mask);

// The non-specific end of interrupt to the controller (20h to port 20h).
void AcknowledgeInterrupt(pc::Cpu& cpu);

}  // namespace voxar::player

/*
 * Port writes that set the rate of timer 0 and that mask, restore and acknowledge the interrupt
 * controller; the value returned by masking is the one to hand back when restoring.
 */
#include "player/timer_hook.h"

namespace voxar::player {

namespace {
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint16_t kPicMaskPort = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kAllLinesMasked = 0xFF;
constexpr uint16_t kTimer0Port = 0x40;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint8_t kTimer0SquareWave = 0x36;
}  // namespace

void ProgramTimer0(pc::Cpu& cpu, uint16_t divisor) {
    const uint16_t programmed = ProgrammedTimerDivisor(divisor);
    // The control word goes first: it makes the channel take the next two bytes as low, then high.
    cpu.out(kTimerControlPort, kTimer0SquareWave);
    cpu.out(kTimer0Port, static_cast<uint8_t>(programmed));
    cpu.out(kTimer0Port, static_cast<uint8_t>(programmed >> 8));
}

uint8_t MaskAllInterruptLines(pc::Cpu& cpu) {
    const uint8_t mask = cpu.in(kPicMaskPort);
    cpu.out(kPicMaskPort, kAllLinesMasked);
    return mask;
}

void RestoreInterruptMask(pc::Cpu& cpu, uint8_t mask) {
    cpu.out(kPicMaskPort, mask);
}

void AcknowledgeInterrupt(pc::Cpu& cpu) {
    cpu.out(kPicCommandPort, kEndOfInterrupt);
}

}  // namespace voxar::player

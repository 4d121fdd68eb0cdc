#include "player/opl_writes.h"

namespace voxar::player {

namespace {
constexpr uint16_t kTimer0Port = 0x40;
constexpr uint32_t kStatusReadsAfterIndex = 6;
constexpr uint8_t kNoWaits = 1;
}  // namespace

void OplWaitAfterIndex(pc::Cpu& cpu, uint8_t noDelay) {
    if (noDelay == kNoWaits) return;
    cpu.in_repeated(kOplIndexPort, kStatusReadsAfterIndex);
}

void OplWaitAfterData(pc::Cpu& cpu, uint8_t noDelay) {
    if (noDelay == kNoWaits) return;
    cpu.in(kTimer0Port);  // low byte, not used
    const uint8_t first = cpu.in(kTimer0Port);
    cpu.poll_count(kTimer0Port, first, 2);  // until the high byte is neither first nor first + 1
}

void OplWriteRegister(pc::Cpu& cpu, uint8_t noDelay, uint8_t reg, uint8_t value) {
    cpu.out(kOplIndexPort, reg);
    OplWaitAfterIndex(cpu, noDelay);
    cpu.out(kOplDataPort, value);
    OplWaitAfterData(cpu, noDelay);
}

}  // namespace voxar::player

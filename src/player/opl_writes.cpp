#include "player/opl_writes.h"

namespace voxar::player {

namespace {
constexpr uint16_t kTimer0Port = 0x40;
constexpr int kStatusReadsAfterIndex = 6;
constexpr uint8_t kNoWaits = 1;
}  // namespace

void OplWaitAfterIndex(pc::Cpu& cpu, uint8_t noDelay) {
    if (noDelay == kNoWaits) return;
    for (int i = 0; i < kStatusReadsAfterIndex; ++i)
        cpu.in(kOplIndexPort);
}

void OplWaitAfterData(pc::Cpu& cpu, uint8_t noDelay) {
    if (noDelay == kNoWaits) return;
    cpu.in(kTimer0Port);  // low byte, not used
    const uint8_t first = cpu.in(kTimer0Port);
    for (;;) {
        cpu.in(kTimer0Port);
        const uint8_t high = cpu.in(kTimer0Port);
        if (high != first && high != static_cast<uint8_t>(first + 1)) return;
    }
}

void OplWriteRegister(pc::Cpu& cpu, uint8_t noDelay, uint8_t reg, uint8_t value) {
    cpu.out(kOplIndexPort, reg);
    OplWaitAfterIndex(cpu, noDelay);
    cpu.out(kOplDataPort, value);
    OplWaitAfterData(cpu, noDelay);
}

}  // namespace voxar::player

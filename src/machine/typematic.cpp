/*
 * Programs the keyboard by polling the controller's ports directly, and sends the second byte only
 * after the first has been acknowledged.
 */
#include "machine/typematic.h"

namespace voxar::machine {

namespace {

constexpr uint16_t kStatusPort = 0x64;
constexpr uint16_t kDataPort = 0x60;
constexpr uint8_t kOutputBufferFull = 0x01;
constexpr uint8_t kInputBufferFull = 0x02;
constexpr uint8_t kSetTypematic = 0xF3;
constexpr uint8_t kFastestRepeat = 0x00;  // delay 250 ms, 30 characters per second
constexpr uint8_t kAcknowledge = 0xFA;
constexpr int kAttempts = 10;
constexpr uint32_t kPollBudget = 65536;

bool SendToKeyboard(pc::Cpu& cpu, uint8_t byte) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Each attempt starts with a fresh budget. If the first loop uses it up, the byte is still
        // written, but the second loop is skipped and the data port is read at once.
        uint32_t budget = kPollBudget;
        while (budget > 0) {
            --budget;
            if ((cpu.in(kStatusPort)&kInputBufferFull) == 0) break;
        }
        cpu.out(kDataPort, byte);
        while (budget > 0) {
            --budget;
            if ((cpu.in(kStatusPort)&kOutputBufferFull) != 0) break;
        }
        if (cpu.in(kDataPort) == kAcknowledge) return true;
    }
    return false;
}

}  // namespace

uint16_t SetFastTypematic(pc::Machine& pc) {
    pc::Cpu& cpu = pc.cpu();
    // With interrupts off, no keyboard handler can take the reply from the data port before the
    // polling loop reads it.
    cpu.cli();
    const bool acknowledged =
        SendToKeyboard(cpu, kSetTypematic) && SendToKeyboard(cpu, kFastestRepeat);
    cpu.sti();
    return acknowledged ? 0 : 1;
}

}  // namespace voxar::machine

/*
 * Reads keys through the BIOS in two steps, a look and then a take, so that ReadKey returns at
 * once when no key waits; WaitForKey simply repeats it.
 */
#include "ui/keyboard.h"

#include "machine/interrupt_call.h"

namespace voxar::ui {

namespace {

constexpr uint8_t kBiosKeyboard = 0x16;
constexpr uint16_t kReadKey = 0x0000;  // AH = scan code, AL = character
constexpr uint16_t kPeekKey = 0x0100;  // ZF = 1 when no key is waiting
constexpr uint16_t kZeroFlag = 0x0040;

}  // namespace

std::string ReadKey(pc::Machine& pc) {
    machine::RegisterBlock r;
    r.AX = kPeekKey;
    r.NumberOrFlags = kBiosKeyboard;
    machine::CallInterrupt(pc, r);
    if ((r.NumberOrFlags & kZeroFlag) != 0) return {};
    // The answer has replaced the interrupt number with the flags, so the registers are set up
    // afresh. Function 0 would wait for a key, but one is known to be there.
    r = {};
    r.AX = kReadKey;
    r.NumberOrFlags = kBiosKeyboard;
    machine::CallInterrupt(pc, r);
    if (r.AL() != 0) return std::string(1, static_cast<char>(r.AL()));
    return std::string{'\0', static_cast<char>(r.AH())};
}

std::string WaitForKey(pc::Machine& pc) {
    for (;;) {
        std::string key = ReadKey(pc);
        if (!key.empty()) return key;
    }
}

char UpperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace voxar::ui

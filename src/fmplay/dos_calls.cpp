#include "fmplay/dos_calls.h"

#include <algorithm>

#include "fmplay/layout.h"
#include "pc/dos_functions.h"

namespace voxar::fmplay {

namespace {

// The longest piece one read moves: DS:DX keeps an offset below 10h, so it never wraps.
constexpr uint32_t kLargestRead = 0xFFF0;

// The text at the start of the data segment; its length.
uint16_t PlaceText(pc::Machine& machine, std::string_view text, bool zero_end) {
    uint16_t at = 0;
    for (char c : text)
        machine.memory().write8(kDataSegment, at++, static_cast<uint8_t>(c));
    if (zero_end) machine.memory().write8(kDataSegment, at, 0);
    return at;
}

pc::Registers Call(pc::Machine& machine, pc::Registers regs) {
    machine.cpu().interrupt(pc::kDosInterrupt, regs);
    return regs;
}

}  // namespace

std::optional<uint16_t> DosOpenForReading(pc::Machine& machine, std::string_view name) {
    PlaceText(machine, name, true);
    pc::Registers r;
    r.ax = pc::DosAx(pc::DosFunction::kOpen, pc::kOpenRead);
    r.ds = kDataSegment;
    r.dx = 0;
    r = Call(machine, r);
    if (r.carry()) return std::nullopt;
    return r.ax;
}

std::optional<uint32_t> DosReadTo(pc::Machine& machine, uint16_t handle, uint32_t at,
                                  uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        const uint32_t linear = at + done;
        pc::Registers r;
        r.ax = pc::DosAx(pc::DosFunction::kRead);
        r.bx = handle;
        r.cx = static_cast<uint16_t>(std::min(count - done, kLargestRead));
        r.ds = static_cast<uint16_t>(linear >> 4);
        r.dx = static_cast<uint16_t>(linear & 0x0F);
        const uint16_t asked = r.cx;
        r = Call(machine, r);
        if (r.carry()) return std::nullopt;
        done += r.ax;
        if (r.ax < asked) break;  // the end of the file
    }
    return done;
}

void DosClose(pc::Machine& machine, uint16_t handle) {
    pc::Registers r;
    r.ax = pc::DosAx(pc::DosFunction::kClose);
    r.bx = handle;
    Call(machine, r);  // nothing to do about a failed close of a file only read
}

void DosWriteError(pc::Machine& machine, std::string_view text) {
    constexpr uint16_t kStandardError = 2;
    std::string_view line = text.substr(0, 200);
    uint16_t length = PlaceText(machine, line, false);
    machine.memory().write8(kDataSegment, length++, '\r');
    machine.memory().write8(kDataSegment, length++, '\n');
    pc::Registers r;
    r.ax = pc::DosAx(pc::DosFunction::kWrite);
    r.bx = kStandardError;
    r.cx = length;
    r.ds = kDataSegment;
    r.dx = 0;
    Call(machine, r);
}

void DosTerminate(pc::Machine& machine, uint8_t exit_code) {
    pc::Registers r;
    r.ax = pc::DosAx(pc::DosFunction::kTerminate, exit_code);
    Call(machine, r);
    // DOS never comes back from 4Ch; should it, the program still must not go on.
    for (;;)
        Call(machine, r);
}

}  // namespace voxar::fmplay

/*
 * Fills register blocks and raises the DOS interrupt with them, so output and exit take the same
 * way as a program's own calls.
 */
#include "machine/dos_text.h"

#include <algorithm>
#include <string>

#include "machine/interrupt_call.h"
#include "machine/service_memory.h"
#include "pc/dos_functions.h"
#include "pc/unwind.h"

namespace voxar::machine {

namespace {
constexpr uint16_t kStandardOutput = 1;
}  // namespace

void PrintText(pc::Machine& pc, std::string_view text) {
    // An empty text makes no call, because function 40h with a count of 0 truncates a file instead
    // of writing.
    while (!text.empty()) {
        // Every piece reuses one buffer, so it is written out before the next is copied; one byte
        // more than the buffer holds takes two calls.
        const size_t piece = std::min<size_t>(text.size(), service_memory::kTextBufferSize);
        for (size_t i = 0; i < piece; ++i)
            pc.memory().write8(service_memory::kSegment,
                               static_cast<uint16_t>(service_memory::kTextBuffer + i),
                               static_cast<uint8_t>(text[i]));
        RegisterBlock r;
        r.AX = pc::DosAx(pc::DosFunction::kWrite);
        r.BX = kStandardOutput;
        r.CX = static_cast<uint16_t>(piece);
        r.DS = service_memory::kSegment;
        r.DX = service_memory::kTextBuffer;
        r.NumberOrFlags = pc::kDosInterrupt;
        CallInterrupt(pc, r);
        text.remove_prefix(piece);
    }
}

void PrintLine(pc::Machine& pc, std::string_view text) {
    std::string line(text);
    line += "\r\n";
    PrintText(pc, line);
}

void EndProgram(pc::Machine& pc, uint8_t exitCode) {
    RegisterBlock r;
    r.AX = pc::DosAx(pc::DosFunction::kTerminate, exitCode);
    r.NumberOrFlags = pc::kDosInterrupt;
    CallInterrupt(pc, r);
    throw pc::ProgramExited{exitCode};  // not reached: DOS ends the program
}

}  // namespace voxar::machine

#include "machine/dos_text.h"

#include <algorithm>
#include <string>

#include "machine/interrupt_call.h"
#include "machine/service_memory.h"

namespace voxar::machine {

namespace {
constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint16_t kWriteHandle = 0x4000;
constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kTerminate = 0x4C00;
}  // namespace

void PrintText(pc::Machine& pc, std::string_view text) {
    while (!text.empty()) {
        const size_t piece = std::min<size_t>(text.size(), service_memory::kTextBufferSize);
        for (size_t i = 0; i < piece; ++i)
            pc.memory().write8(service_memory::kSegment,
                               static_cast<uint16_t>(service_memory::kTextBuffer + i),
                               static_cast<uint8_t>(text[i]));
        RegisterBlock r;
        r.AX = kWriteHandle;
        r.BX = kStandardOutput;
        r.CX = static_cast<uint16_t>(piece);
        r.DS = service_memory::kSegment;
        r.DX = service_memory::kTextBuffer;
        r.NumberOrFlags = kDosInterrupt;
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
    r.AX = static_cast<uint16_t>(kTerminate | exitCode);
    r.NumberOrFlags = kDosInterrupt;
    CallInterrupt(pc, r);
}

}  // namespace voxar::machine

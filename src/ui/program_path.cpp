/*
 * Finds the running program's path by scanning its environment block in emulated memory. One
 * offset runs through the whole scan, and each loop stops at the 32 KB limit.
 */
#include "ui/program_path.h"

#include "machine/far_memory.h"
#include "machine/interrupt_call.h"
#include "pc/dos_functions.h"

namespace voxar::ui {

namespace {

constexpr uint16_t kPspEnvironmentSegment = 0x2C;
constexpr uint32_t kEnvironmentMaxBytes = 0x8000;  // DOS keeps an environment below 32 KB
constexpr uint16_t kCountWordBytes = 2;

}  // namespace

std::string ProgramPath(pc::Machine& pc) {
    machine::RegisterBlock r;
    r.AX = pc::DosAx(pc::DosFunction::kGetPsp);
    r.NumberOrFlags = pc::kDosInterrupt;
    machine::CallInterrupt(pc, r);
    const uint16_t environment = machine::FarReadWord(pc, r.BX, kPspEnvironmentSegment);
    auto byte_at = [&](uint32_t at) {
        return machine::FarReadByte(pc, environment, static_cast<uint16_t>(at));
    };

    // Skip the strings up to the empty one that ends them.
    uint32_t at = 0;
    // Each pass consumes one string and its zero. With "A=1", 0, 0 the offset goes 0, 3, 4 and
    // stops on the second zero; adding 3 gives 7, the path's first character.
    while (at < kEnvironmentMaxBytes && byte_at(at) != 0) {
        while (at < kEnvironmentMaxBytes && byte_at(at) != 0)
            ++at;
        ++at;
    }
    at += 1 + kCountWordBytes;
    std::string path;
    while (at < kEnvironmentMaxBytes && byte_at(at) != 0)
        path.push_back(static_cast<char>(byte_at(at++)));
    // Reaching the limit means the path's closing zero was not found, so a partial path is
    // dropped.
    if (at >= kEnvironmentMaxBytes) return {};
    return path;
}

}  // namespace voxar::ui

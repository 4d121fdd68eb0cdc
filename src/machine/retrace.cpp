#include "machine/retrace.h"

#include <algorithm>

#include "pc/bios_data_area.h"

namespace voxar::machine {

namespace {

constexpr uint16_t kInputStatusOffset = 6;  // from the CRT controller base port
constexpr uint16_t kColourInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

// The first tick at or after t whose input status shows bit 3 == want.
pc::Tick FirstTickShowing(bool want, pc::Tick t) {
    const uint64_t k = pc::retraces_started_by(t);
    if (want) return pc::retrace_start(k + 1);  // called only while outside a retrace
    return pc::retrace_start(k) + pc::kRetraceTicks;
}

// One IN of the input status register: one tick.
bool ReadsRetrace(pc::Cpu& cpu, uint16_t port) {
    const uint8_t status = cpu.in(port);
    return (status & kVerticalRetrace) != 0;
}

// The literal loop, one read per iteration. Used for a port whose behaviour this service cannot
// foresee (a monochrome adapter's base, a patched data area).
void PollUntil(pc::Cpu& cpu, uint16_t port, bool want) {
    while (ReadsRetrace(cpu, port) != want) {
    }
}

// The same loop without spending host time on the reads that cannot change anything: reading
// 3DAh has no side effect, so the reads between two moments that matter (the tick the bit changes
// and the next scheduled event, whose handler may take time) only let time pass. Jump to the
// earlier of the two, never past the event; after an event look again from wherever its handler
// left the clock; at the change do the one real read the loop would do there.
void SkipUntil(pc::Cpu& cpu, uint16_t port, bool want) {
    for (;;) {
        const pc::Tick now = cpu.now();
        if (pc::in_vertical_retrace(now) != want) {
            const pc::Tick target = std::min(FirstTickShowing(want, now), cpu.next_event());
            if (target > now) {
                cpu.idle_until(target);
                continue;
            }
        }
        if (ReadsRetrace(cpu, port) == want) return;
    }
}

// SkipUntil with `stop` asked where the literal loop asks it: before the read at every tick the
// clock stands on. Between two events nothing can change it, so a jump between them needs no
// asking on the way.
bool SkipUntilUnless(pc::Cpu& cpu, uint16_t port, bool want, const std::function<bool()>& stop) {
    for (;;) {
        if (stop()) return false;
        const pc::Tick now = cpu.now();
        if (pc::in_vertical_retrace(now) != want) {
            const pc::Tick target = std::min(FirstTickShowing(want, now), cpu.next_event());
            if (target > now) {
                cpu.idle_until(target);
                continue;
            }
        }
        if (ReadsRetrace(cpu, port) == want) return true;
    }
}

bool PollUntilUnless(pc::Cpu& cpu, uint16_t port, bool want, const std::function<bool()>& stop) {
    for (;;) {
        if (stop()) return false;
        if (ReadsRetrace(cpu, port) == want) return true;
    }
}

uint16_t InputStatusPort(pc::Machine& pc) {
    return static_cast<uint16_t>(
        pc.memory().read16(pc::bda::kSegment, pc::bda::kCrtControllerPort) + kInputStatusOffset);
}

}  // namespace

void WaitRetraceEnd(pc::Machine& pc) {
    pc::Cpu& cpu = pc.cpu();
    const uint16_t port = InputStatusPort(pc);
    if (port != kColourInputStatus) {
        PollUntil(cpu, port, true);
        PollUntil(cpu, port, false);
        return;
    }
    SkipUntil(cpu, port, true);
    SkipUntil(cpu, port, false);
}

bool WaitRetraceStarts(pc::Machine& pc, int starts, const std::function<bool()>& stop) {
    pc::Cpu& cpu = pc.cpu();
    const uint16_t port = InputStatusPort(pc);
    const auto until = port == kColourInputStatus ? SkipUntilUnless : PollUntilUnless;
    for (int i = 0; i < starts; ++i) {
        if (!until(cpu, port, false, stop)) return false;
        if (!until(cpu, port, true, stop)) return false;
    }
    return true;
}

}  // namespace voxar::machine

#pragma once
// What a DOS program does with processor instructions rather than library calls: IN and OUT on a
// port, CLI/STI, reading and writing an interrupt vector, a software interrupt, a far call, SMSW.
// Program code reaches the hardware only through this interface and the memory.
#include <cstdint>
#include <functional>

#include "pc/registers.h"
#include "pc/timing.h"

namespace voxar::pc {

class Pc;

// Native code that sits behind a far pointer (BIOS, DOS, drivers, a program's interrupt handler).
using Routine = std::function<void(Registers&)>;

class Cpu {
  public:
    explicit Cpu(Pc& pc) : pc_(pc) {}

    // IN / OUT: one tick each; the device sees the access at the tick it happens.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // A loop of IN on one port that keeps only the last value: `count` reads, one tick each,
    // exactly what `count` calls of in() would do and leave (the same ticks, events and device
    // state), but between two events a device whose value cannot change is not asked every time.
    uint8_t in_repeated(uint16_t port, uint32_t count);

    // A polling loop over a 16-bit count that a port gives as two INs (low byte, then high byte,
    // no latch): reads pairs until the high byte is outside the `width` values from `from` on
    // (modulo 256; width 0 ends after one pair). Exactly what that loop of in() would do and
    // leave; while a PIT channel counts through a phase, the end is worked out in one step.
    struct CountPoll {
        uint8_t low = 0, high = 0;  // the last pair read
        uint64_t reads = 0;         // every IN, two a pair
    };
    CountPoll poll_count(uint16_t port, uint8_t from, uint8_t width);

    // CLI / STI / PUSHF / POPF. STI and a POPF that sets IF deliver a pending interrupt at once.
    void cli();
    void sti();
    bool interrupts_enabled() const;
    uint16_t flags() const;
    void restore_flags(uint16_t flags);

    // INT n: 12 ticks plus whatever the routine behind vector n spends. The flags the routine
    // leaves in the registers (carry, zero) come back in regs.flags.
    void interrupt(uint8_t number, Registers& regs);
    // CALL FAR to a driver entry point: 12 ticks plus the routine's own time.
    void far_call(FarPointer target, Registers& regs);

    // The interrupt vector table at 0000:0000 (vector n at 4n, offset word first).
    FarPointer vector(uint8_t number) const;
    void set_vector(uint8_t number, FarPointer target);

    // Places native code behind a new far pointer in the machine's reserved segment.
    FarPointer install_routine(Routine routine);

    // SMSW: bit 0 (protection enable) reads 1 when the processor already runs in protected or
    // virtual-86 mode.
    uint16_t machine_status_word() const;

    // The protected-mode round trip that leaves DS, ES, FS and GS with 4 GB limits (flat real
    // mode). Refused with a fault in virtual-86 mode, where MOV CR0 is privileged.
    void load_flat_segment_limits();
    bool flat_segment_limits() const;

    // For wait loops that a machine service owns (the retrace wait, the BIOS waiting key read):
    // the current tick, the tick of the next scheduled event, and letting time pass up to a tick
    // with every event on the way processed. Such a loop may jump straight to the tick its
    // literal polling would reach, never past an event.
    Tick now() const;
    Tick next_event() const;
    void idle_until(Tick t);

  private:
    Pc& pc_;
};

}  // namespace voxar::pc

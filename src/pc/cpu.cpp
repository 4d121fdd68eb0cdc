#include "pc/cpu.h"

#include "pc/pc.h"

namespace voxar::pc {

uint8_t Cpu::in(uint16_t port) {
    uint8_t value = pc_.ports().read(port, pc_.now());
    pc_.advance(kPortAccessTicks);
    return value;
}

void Cpu::out(uint16_t port, uint8_t value) {
    pc_.ports().write(port, pc_.now(), value);
    pc_.advance(kPortAccessTicks);
    pc_.deliver_interrupts();  // an EOI or an unmasked line may let a held request through
}

void Cpu::cli() {
    pc_.set_interrupt_flag(false);
}
void Cpu::sti() {
    pc_.set_interrupt_flag(true);
}
bool Cpu::interrupts_enabled() const {
    return pc_.interrupt_flag();
}

uint16_t Cpu::flags() const {
    return static_cast<uint16_t>(0x0002 | (pc_.interrupt_flag() ? kInterruptFlag : 0));
}

void Cpu::restore_flags(uint16_t flags) {
    pc_.set_interrupt_flag((flags & kInterruptFlag) != 0);
}

void Cpu::interrupt(uint8_t number, Registers& regs) {
    // INT pushes the flags and clears IF; the routine's own flags (carry, zero) come back the way
    // DOS and the BIOS return them, while IRET restores the caller's IF.
    bool caller_if = pc_.interrupt_flag();
    regs.flags = flags();
    pc_.set_interrupt_flag(false);
    pc_.call_routine(vector(number), regs);
    regs.flags =
        static_cast<uint16_t>((regs.flags & ~kInterruptFlag) | (caller_if ? kInterruptFlag : 0));
    pc_.set_interrupt_flag(caller_if);
    pc_.advance(kSoftwareInterruptTicks);
}

void Cpu::far_call(FarPointer target, Registers& regs) {
    regs.flags = flags();
    pc_.call_routine(target, regs);
    regs.flags = static_cast<uint16_t>((regs.flags & ~kInterruptFlag) | flags());
    pc_.advance(kSoftwareInterruptTicks);
}

FarPointer Cpu::vector(uint8_t number) const {
    uint32_t at = 4u * number;
    return {pc_.memory().read16(at + 2), pc_.memory().read16(at)};
}

void Cpu::set_vector(uint8_t number, FarPointer target) {
    uint32_t at = 4u * number;
    pc_.memory().write16(at, target.offset);
    pc_.memory().write16(at + 2, target.segment);
}

FarPointer Cpu::install_routine(Routine routine) {
    return pc_.install_routine(std::move(routine));
}

uint16_t Cpu::machine_status_word() const {
    // A 386 in real mode: ET (bit 4) set, PE clear; under a virtual-86 monitor PE reads 1.
    return static_cast<uint16_t>(0x0010 | (pc_.config().cpu_already_protected ? 1 : 0));
}

void Cpu::load_flat_segment_limits() {
    if (pc_.config().cpu_already_protected) {
        pc_.faults().report(MachineError::kServiceMisuse);  // MOV CR0 faults in virtual-86 mode
        return;
    }
    pc_.set_flat_segment_limits();
}

bool Cpu::flat_segment_limits() const {
    return pc_.flat_segment_limits();
}

}  // namespace voxar::pc

namespace voxar::pc {

Tick Cpu::now() const {
    return pc_.now();
}
Tick Cpu::next_event() const {
    return pc_.next_event();
}
void Cpu::idle_until(Tick t) {
    pc_.run_until(t);
}

}  // namespace voxar::pc

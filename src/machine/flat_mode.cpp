#include "machine/flat_mode.h"

#include "machine/service_memory.h"

namespace voxar::machine {

namespace {

constexpr uint16_t kCmosIndexPort = 0x70;
constexpr uint8_t kNmiMask = 0x80;

struct Descriptor {
    uint32_t base = 0;
    uint32_t limit = 0;  // 20 bits
    uint8_t access = 0;
    uint8_t flags = 0;  // the high nibble of byte 6: granularity, default size
};

// Access bytes: present, ring 0, then code readable (9Ah) or data writable (92h).
constexpr uint8_t kCodeAccess = 0x9A;
constexpr uint8_t kDataAccess = 0x92;
// Page granular (G) and 32-bit (D/B): FFFFFh pages make 4 GB.
constexpr uint8_t kPagesAnd32Bit = 0xC;
// LGDT limit as this table has always carried it (one byte past the 32 of the four entries).
constexpr uint16_t kTableLimit = 0x20;

// The 8-byte layout: limit 15..0, base 23..0, access, flags and limit 19..16, base 31..24.
void WriteDescriptor(pc::Memory& memory, uint16_t offset, const Descriptor& d) {
    const uint16_t s = service_memory::kSegment;
    memory.write16(s, offset, static_cast<uint16_t>(d.limit));
    memory.write16(s, static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(d.base));
    memory.write8(s, static_cast<uint16_t>(offset + 4), static_cast<uint8_t>(d.base >> 16));
    memory.write8(s, static_cast<uint16_t>(offset + 5), d.access);
    memory.write8(s, static_cast<uint16_t>(offset + 6),
                  static_cast<uint8_t>(d.flags << 4 | ((d.limit >> 16) & 0x0F)));
    memory.write8(s, static_cast<uint16_t>(offset + 7), static_cast<uint8_t>(d.base >> 24));
}

void BuildDescriptorTable(pc::Memory& memory) {
    const uint32_t code_base = pc::Memory::linear(service_memory::kSegment, 0);
    const uint16_t table = service_memory::kDescriptorTable;
    WriteDescriptor(memory, table, {});
    WriteDescriptor(memory, table + 0x08, {code_base, 0xFFFF, kCodeAccess, 0});
    WriteDescriptor(memory, table + 0x10, {code_base, 0xFFFF, kDataAccess, 0});
    // Its base never takes effect: each register is reloaded in real mode before use.
    WriteDescriptor(memory, table + 0x18, {0, 0xFFFFF, kDataAccess, kPagesAnd32Bit});

    const uint16_t image = service_memory::kTableRegisterImage;
    memory.write16(service_memory::kSegment, image, kTableLimit);
    memory.write32(service_memory::kSegment, static_cast<uint16_t>(image + 2),
                   pc::Memory::linear(service_memory::kSegment, table));
}

}  // namespace

uint16_t QueryCpuMode(pc::Machine& pc) {
    return pc.cpu().machine_status_word() & 1u;
}

void EnterFlatMode(pc::Machine& pc) {
    pc::Cpu& cpu = pc.cpu();
    BuildDescriptorTable(pc.memory());

    // An interrupt taken while protection is on would go through the real-mode vector table
    // under protected-mode rules: keep both the maskable ones and the NMI out.
    const uint16_t saved_flags = cpu.flags();
    cpu.cli();
    const uint8_t cmos_index = cpu.in(kCmosIndexPort);
    cpu.out(kCmosIndexPort, cmos_index | kNmiMask);

    // LGDT, set PE, far jump to 08h, load DS/ES/FS/GS with 18h, clear PE, jump back, reload.
    cpu.load_flat_segment_limits();

    cpu.out(kCmosIndexPort, cmos_index);
    // STI then POPF: STI takes effect only after the next instruction, so a POPF that clears IF
    // again lets no interrupt in between; restoring the flags alone is the same.
    cpu.restore_flags(saved_flags);
}

}  // namespace voxar::machine

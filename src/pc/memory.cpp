/*
 * Implements the accesses too large to inline, over one zeroed array whose size is fixed at
 * construction. Flat accesses and views test their whole range once; segmented ones are built from
 * single bytes so that the offset can wrap.
 */
#include "pc/memory.h"

#include <new>

namespace voxar::pc {

// `size_` must stay declared before `bytes_`, whose allocation uses it.
Memory::Memory(uint32_t extended_kb, Faults& faults)
    : size_(kExtendedBase + extended_kb * 1024),
      bytes_(static_cast<uint8_t*>(std::calloc(size_, 1))),
      faults_(faults) {
    if (!bytes_) throw std::bad_alloc();  // as a vector would: the machine cannot start
}

// The false result lets check() report and refuse in one expression.
bool Memory::report_out_of_range() const {
    faults_.report(MachineError::kMemoryOutOfRange);
    return false;
}

uint32_t Memory::read32(uint32_t address) const {
    // A value straddling the end reads as 0 whole, with one fault, never in part.
    if (!check(address, 4)) return 0;
    return static_cast<uint32_t>(bytes_[address]) |
           static_cast<uint32_t>(bytes_[address + 1]) << 8 |
           static_cast<uint32_t>(bytes_[address + 2]) << 16 |
           static_cast<uint32_t>(bytes_[address + 3]) << 24;
}

void Memory::write32(uint32_t address, uint32_t value) {
    if (!check(address, 4)) return;
    for (int i = 0; i < 4; ++i)
        bytes_[address + i] = static_cast<uint8_t>(value >> (8 * i));
}

// At offset FFFFh the high byte comes from offset 0 of the same segment, not from the next linear
// address.
uint16_t Memory::read16(uint16_t segment, uint16_t offset) const {
    return static_cast<uint16_t>(read8(segment, offset) |
                                 read8(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

uint32_t Memory::read32(uint16_t segment, uint16_t offset) const {
    return static_cast<uint32_t>(read16(segment, offset)) |
           static_cast<uint32_t>(read16(segment, static_cast<uint16_t>(offset + 2))) << 16;
}

void Memory::write16(uint16_t segment, uint16_t offset, uint16_t value) {
    write8(segment, offset, static_cast<uint8_t>(value));
    write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void Memory::write32(uint16_t segment, uint16_t offset, uint32_t value) {
    write16(segment, offset, static_cast<uint16_t>(value));
    write16(segment, static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
}

// An empty span also answers a valid request for zero bytes; only the refused one reports a fault.
// Accesses through the span bypass check().
std::span<uint8_t> Memory::view(uint32_t address, uint32_t count) {
    if (!check(address, count)) return {};
    return {bytes_.get() + address, count};
}

std::span<const uint8_t> Memory::view(uint32_t address, uint32_t count) const {
    if (!check(address, count)) return {};
    return {bytes_.get() + address, count};
}

}  // namespace voxar::pc

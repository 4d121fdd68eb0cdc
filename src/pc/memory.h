#pragma once
// Physical memory of the emulated PC: one byte array holding conventional memory (with screen
// memory at A0000h and the BIOS data area at 400h), the high memory area, then the extended
// memory pool that the XMS driver hands out. Every access is checked against the array: an access
// outside it does nothing, reads give 0, and the fault is reported.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "pc/faults.h"

namespace voxar::pc {

class Memory {
  public:
    static constexpr uint32_t kFirstMegabyte = 0x100000;
    // Extended memory starts above the 64 KB high memory area, which XMS sizes exclude.
    static constexpr uint32_t kExtendedBase = 0x110000;
    static constexpr uint32_t kScreenBase = 0xA0000;
    static constexpr uint32_t kBiosDataBase = 0x400;

    Memory(uint32_t extended_kb, Faults& faults);

    uint32_t size() const { return size_; }

    static constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
        return (static_cast<uint32_t>(segment) << 4) + offset;
    }

    // Linear (flat) accesses; multi-byte values are little-endian. The byte and word ones are
    // here to be inlined: the services read the vector table and their data at every call.
    uint8_t read8(uint32_t address) const { return check(address, 1) ? bytes_[address] : 0; }
    uint16_t read16(uint32_t address) const {
        if (!check(address, 2)) return 0;
        return static_cast<uint16_t>(bytes_[address] | bytes_[address + 1] << 8);
    }
    uint32_t read32(uint32_t address) const;
    void write8(uint32_t address, uint8_t value) {
        if (check(address, 1)) bytes_[address] = value;
    }
    void write16(uint32_t address, uint16_t value) {
        if (!check(address, 2)) return;
        bytes_[address] = static_cast<uint8_t>(value);
        bytes_[address + 1] = static_cast<uint8_t>(value >> 8);
    }
    void write32(uint32_t address, uint32_t value);

    // Segment:offset accesses; each byte's offset wraps inside the 64 KB segment.
    uint8_t read8(uint16_t segment, uint16_t offset) const {
        return read8(linear(segment, offset));
    }
    uint16_t read16(uint16_t segment, uint16_t offset) const;
    uint32_t read32(uint16_t segment, uint16_t offset) const;
    void write8(uint16_t segment, uint16_t offset, uint8_t value) {
        write8(linear(segment, offset), value);
    }
    void write16(uint16_t segment, uint16_t offset, uint16_t value);
    void write32(uint16_t segment, uint16_t offset, uint32_t value);

    // A checked view of [address, address + count): empty (and reported) when any of it lies
    // outside memory. For bulk work by services and frontends.
    std::span<uint8_t> view(uint32_t address, uint32_t count);
    std::span<const uint8_t> view(uint32_t address, uint32_t count) const;
    bool contains(uint32_t address, uint32_t count) const {
        return address <= size() && count <= size() - address;
    }

    Faults& faults() const { return faults_; }

  private:
    bool check(uint32_t address, uint32_t count) const {
        return contains(address, count) || report_out_of_range();
    }
    bool report_out_of_range() const;  // reports the fault; false

    // From calloc: the system hands out pages that already read as zero and maps each on its
    // first use, so a machine with 16 MB of extended memory costs only what its programs touch.
    struct FreeBytes {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    uint32_t size_;
    std::unique_ptr<uint8_t[], FreeBytes> bytes_;
    Faults& faults_;
};

}  // namespace voxar::pc

#pragma once
// The register values a program passes to a software interrupt or a far call into a driver.
#include <cstdint>

namespace voxar::pc {

inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;
inline constexpr uint16_t kInterruptFlag = 0x0200;

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t ds = 0, si = 0, es = 0, di = 0, bp = 0;
    uint16_t flags = 0x0002;  // bit 1 always reads 1 on x86

    static uint8_t high(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
    static uint8_t low(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
    static void set_high(uint16_t& r, uint8_t v) {
        r = static_cast<uint16_t>((r & 0x00FF) | (v << 8));
    }
    static void set_low(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0xFF00) | v); }

    uint8_t ah() const { return high(ax); }
    uint8_t al() const { return low(ax); }
    uint8_t bl() const { return low(bx); }
    uint8_t dl() const { return low(dx); }
    void set_ah(uint8_t v) { set_high(ax, v); }
    void set_al(uint8_t v) { set_low(ax, v); }
    void set_bl(uint8_t v) { set_low(bx, v); }

    bool carry() const { return (flags & kCarryFlag) != 0; }
    void set_carry(bool on) {
        flags = static_cast<uint16_t>(on ? flags | kCarryFlag : flags & ~kCarryFlag);
    }
    void set_zero(bool on) {
        flags = static_cast<uint16_t>(on ? flags | kZeroFlag : flags & ~kZeroFlag);
    }
};

// A real-mode far pointer: stored in memory offset word first, then segment word.
struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;
    friend bool operator==(const FarPointer&, const FarPointer&) = default;
    uint32_t linear() const { return (static_cast<uint32_t>(segment) << 4) + offset; }
};

}  // namespace voxar::pc

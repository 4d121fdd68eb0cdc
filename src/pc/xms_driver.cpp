/*
 * Emulates an XMS driver that hands out blocks of extended memory, sized in KB, to programs.
 * install hooks interrupt 2Fh, through which a program learns the far entry point; calls there
 * land in entry, which dispatches on AH. Free space isn't stored anywhere: queries and allocation
 * derive it from the gaps in blocks_, which therefore has to stay sorted by start and free of
 * overlaps.
 */
#include "pc/xms_driver.h"

#include <algorithm>

#include "pc/pc.h"

namespace voxar::pc {

namespace {
constexpr uint8_t kNotImplemented = 0x80;
constexpr uint8_t kNoMemory = 0xA0;
constexpr uint8_t kNoHandle = 0xA1;
constexpr uint8_t kBadHandle = 0xA2;
constexpr uint8_t kNotLocked = 0xAA;
constexpr uint8_t kLocked = 0xAB;
constexpr uint8_t kLockOverflow = 0xAC;
constexpr size_t kMaxHandles = 32;
}  // namespace

void XmsDriver::install() {
    // Both installed routines capture this, so the driver must outlive any call made through them.
    FarPointer entry_point = pc_.cpu().install_routine([this](Registers& r) { entry(r); });
    // Taken before the vector is replaced; read afterwards, it would name the hook itself and
    // unrelated 2Fh calls would recurse.
    FarPointer previous = pc_.cpu().vector(0x2F);
    pc_.cpu().set_vector(0x2F,
                         pc_.cpu().install_routine([this, entry_point, previous](Registers& r) {
                             if (r.ax == 0x4300) {
                                 r.set_al(0x80);
                             } else if (r.ax == 0x4310) {
                                 r.es = entry_point.segment;
                                 r.bx = entry_point.offset;
                             } else {
                                 pc_.call_routine(previous, r);
                             }
                         }));
}

uint32_t XmsDriver::free_kb() const {
    uint32_t used = 0;
    for (const Block& b : blocks_)
        used += b.size_kb;
    return pc_.config().xms_free_kb - used;
}

uint32_t XmsDriver::largest_free_kb() const {
    uint32_t largest = 0, cursor = 0;
    for (const Block& b : blocks_) {
        // The unsigned subtraction relies on the sort order: a block starting below cursor would
        // wrap to a huge gap.
        largest = std::max(largest, b.start_kb - cursor);
        cursor = b.start_kb + b.size_kb;
    }
    return std::max(largest, pc_.config().xms_free_kb - cursor);
}

XmsDriver::Block* XmsDriver::find(uint16_t handle) {
    for (Block& b : blocks_)
        if (b.handle == handle) return &b;
    return nullptr;
}

void XmsDriver::fail(Registers& regs, uint8_t error) {
    regs.ax = 0;
    regs.set_bl(error);
}

void XmsDriver::entry(Registers& r) {
    switch (r.ah()) {
        case 0x08:
            // Sizes are 16-bit KB counts in this interface.
            r.ax = static_cast<uint16_t>(std::min<uint32_t>(largest_free_kb(), 0xFFFF));
            r.dx = static_cast<uint16_t>(std::min<uint32_t>(free_kb(), 0xFFFF));
            r.set_bl(0);
            break;
        case 0x09: {
            if (blocks_.size() >= kMaxHandles) return fail(r, kNoHandle);
            uint32_t size = r.dx, cursor = 0;
            auto at = blocks_.begin();
            // First fit: with blocks at 0..100 and 300..400, a request for 150 skips the empty gap
            // at 0, moves cursor to 100 and stops at the second block, since 300 - 100 = 200.
            // Inserting before that block keeps the list sorted.
            for (; at != blocks_.end(); ++at) {
                if (at->start_kb - cursor >= size) break;
                cursor = at->start_kb + at->size_kb;
            }
            if (at == blocks_.end() && pc_.config().xms_free_kb - cursor < size)
                return fail(r, kNoMemory);
            Block block{cursor, size, next_handle_++, 0};
            // Handle 0 is skipped when the 16-bit counter wraps.
            if (next_handle_ == 0) next_handle_ = 1;
            blocks_.insert(at, block);
            r.ax = 1;
            r.dx = block.handle;
            break;
        }
        case 0x0A: {
            Block* b = find(r.dx);
            if (!b) return fail(r, kBadHandle);
            if (b->locks) return fail(r, kLocked);
            blocks_.erase(blocks_.begin() + (b - blocks_.data()));
            r.ax = 1;
            break;
        }
        case 0x0C: {
            Block* b = find(r.dx);
            if (!b) return fail(r, kBadHandle);
            if (b->locks == 0xFF) return fail(r, kLockOverflow);
            ++b->locks;
            // With the pool at 110000h, a block starting at 100 KB gives 129000h, returned as
            // DX=0012h, BX=9000h.
            uint32_t address = Memory::kExtendedBase + b->start_kb * 1024;
            r.dx = static_cast<uint16_t>(address >> 16);
            r.bx = static_cast<uint16_t>(address);
            r.ax = 1;
            break;
        }
        case 0x0D: {
            Block* b = find(r.dx);
            if (!b) return fail(r, kBadHandle);
            if (b->locks == 0) return fail(r, kNotLocked);
            --b->locks;
            r.ax = 1;
            break;
        }
        default:
            fail(r, kNotImplemented);
            break;
    }
}

}  // namespace voxar::pc

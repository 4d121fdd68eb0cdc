/*
 * Answers interrupt 16h from a ring of key words held in the emulated BIOS data area, so the head
 * and tail in memory are the real state and not a copy. Host keys enter a queue first; refill
 * moves them into the ring when a key is queued and again after each removal. A blocking read lets
 * machine time run until a key turns up. install must come before the first queued key, because
 * refill relies on the head and tail it sets.
 */
#include "pc/bios_keyboard.h"

#include "pc/bios_data_area.h"
#include "pc/pc.h"

namespace voxar::pc {

// Equal head and tail mean an empty ring. The installed routine captures this object, which must
// therefore outlive every use of the vector.
void BiosKeyboard::install() {
    Memory& m = pc_.memory();
    m.write16(bda::kSegment, bda::kKeyboardHead, bda::kKeyboardBufferStart);
    m.write16(bda::kSegment, bda::kKeyboardTail, bda::kKeyboardBufferStart);
    m.write16(bda::kSegment, bda::kKeyboardBufferStartPointer, bda::kKeyboardBufferStart);
    m.write16(bda::kSegment, bda::kKeyboardBufferEndPointer, bda::kKeyboardBufferEnd);
    pc_.cpu().set_vector(0x16, pc_.cpu().install_routine([this](Registers& r) { service(r); }));
}

void BiosKeyboard::queue_key(KeyPress key) {
    host_queue_.push_back(key);
    refill();
}

bool BiosKeyboard::buffer_empty() const {
    const Memory& m = pc_.memory();
    return m.read16(bda::kSegment, bda::kKeyboardHead) ==
           m.read16(bda::kSegment, bda::kKeyboardTail);
}

// Adding the size before the second remainder handles a tail that has wrapped below the head: head
// 003Ch and tail 0020h give -28, then 4 bytes, so 2 keys.
size_t BiosKeyboard::buffered() const {
    const Memory& m = pc_.memory();
    int head = m.read16(bda::kSegment, bda::kKeyboardHead);
    int tail = m.read16(bda::kSegment, bda::kKeyboardTail);
    int size = bda::kKeyboardBufferEnd - bda::kKeyboardBufferStart;
    return static_cast<size_t>(((tail - head) % size + size) % size / 2);
}

// Moves host keys into the BIOS buffer while it has room: a key is refused when the advanced
// tail would meet the head, which leaves 15 usable words.
void BiosKeyboard::refill() {
    Memory& m = pc_.memory();
    while (!host_queue_.empty()) {
        uint16_t head = m.read16(bda::kSegment, bda::kKeyboardHead);
        uint16_t tail = m.read16(bda::kSegment, bda::kKeyboardTail);
        uint16_t next = static_cast<uint16_t>(tail + 2);
        if (next >= bda::kKeyboardBufferEnd) next = bda::kKeyboardBufferStart;
        if (next == head) return;
        KeyPress key = host_queue_.front();
        host_queue_.pop_front();
        // The scan code goes in the high byte and the character in the low byte, the layout
        // service returns in AX.
        m.write16(bda::kSegment, tail, static_cast<uint16_t>(key.scan << 8 | key.character));
        m.write16(bda::kSegment, bda::kKeyboardTail, next);
    }
}

// Needs a non-empty ring, as remove does; otherwise the word at the head is a stale one. service
// checks buffer_empty before calling either.
uint16_t BiosKeyboard::peek() const {
    const Memory& m = pc_.memory();
    return m.read16(bda::kSegment, m.read16(bda::kSegment, bda::kKeyboardHead));
}

uint16_t BiosKeyboard::remove() {
    Memory& m = pc_.memory();
    uint16_t head = m.read16(bda::kSegment, bda::kKeyboardHead);
    uint16_t key = m.read16(bda::kSegment, head);
    head = static_cast<uint16_t>(head + 2);
    if (head >= bda::kKeyboardBufferEnd) head = bda::kKeyboardBufferStart;
    m.write16(bda::kSegment, bda::kKeyboardHead, head);
    refill();
    return key;
}

// Keys the 84-key interface cannot express are dropped by functions 00h and 01h.
bool BiosKeyboard::translated_out(uint16_t key) const {
    return (key >> 8) > 0x84;
}

// 48E0h becomes 4800h, while 00E0h stays as it is because its scan code is 0.
static uint16_t old_style(uint16_t key) {
    if ((key & 0xFF) == 0xE0 && (key >> 8) != 0) return static_cast<uint16_t>(key & 0xFF00);
    return key;
}

void BiosKeyboard::service(Registers& r) {
    ++calls_;
    uint8_t function = r.ah();
    bool enhanced = function == 0x10 || function == 0x11;
    switch (function) {
        case 0x00:
        case 0x10: {
            // The BIOS waits with interrupts enabled; keys arrive with the frontend's events,
            // so waiting means letting time run to the next event.
            bool saved_if = pc_.interrupt_flag();
            pc_.set_interrupt_flag(true);
            for (;;) {
                // remove also refills the ring, so this loop goes on through unwanted keys that
                // were still in the host queue.
                while (!buffer_empty() && !enhanced && translated_out(peek()))
                    remove();
                if (!buffer_empty()) break;
                // Counted on each pass, so one call that waits through several events can add more
                // than one.
                if (host_queue_.empty()) ++idle_polls_;
                pc_.run_until(pc_.next_event());
            }
            pc_.set_interrupt_flag(saved_if);
            uint16_t key = remove();
            r.ax = enhanced ? key : old_style(key);
            break;
        }
        case 0x01:
        case 0x11: {
            while (!buffer_empty() && !enhanced && translated_out(peek()))
                remove();
            if (buffer_empty()) {
                if (host_queue_.empty()) ++idle_polls_;
                // AX keeps the caller's value when there is no key to report.
                r.set_zero(true);
                break;
            }
            uint16_t key = peek();
            r.ax = enhanced ? key : old_style(key);
            r.set_zero(false);
            break;
        }
        case 0x02:
            r.set_al(pc_.memory().read8(bda::kSegment, bda::kShiftFlags));
            break;
        default:
            break;
    }
}

}  // namespace voxar::pc

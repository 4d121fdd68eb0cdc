#pragma once
// The BIOS keyboard service, interrupt 16h, over the BIOS's own buffer in the data area
// (16 words at 0040:001E, at most 15 keys). The host's keys wait in a queue of their own and
// move into the BIOS buffer whenever it has room, so none is ever lost.
//   AH=00h/10h: wait for a key and remove it (AH = scan code, AL = character)
//   AH=01h/11h: ZF=1 when no key is waiting, else ZF=0 and AX = the next key (left in place)
//   AH=02h: AL = shift flags
// 00h and 01h give the old keyboard's view: AL=E0h (grey keys) reads as 00h, and keys the
// 84-key keyboard lacks (F11, F12: scan codes above 84h) are dropped.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "pc/registers.h"

namespace voxar::pc {

class Pc;

struct KeyPress {
    uint8_t character = 0;  // ASCII code, 0 for keys without one
    uint8_t scan = 0;       // the keyboard's scan code
};

class BiosKeyboard {
  public:
    explicit BiosKeyboard(Pc& pc) : pc_(pc) {}
    void install();

    // From the host: a key press (character and scan code as the BIOS would store them).
    void queue_key(KeyPress key);
    bool host_queue_empty() const { return host_queue_.empty(); }
    size_t buffered() const;

    // How many times the program asked for a key while none was waiting anywhere.
    uint64_t idle_polls() const { return idle_polls_; }
    // How many times the program called the service at all (a program that never asks hangs).
    uint64_t calls() const { return calls_; }

  private:
    void service(Registers& regs);
    void refill();
    bool buffer_empty() const;
    uint16_t peek() const;
    uint16_t remove();
    bool translated_out(uint16_t key) const;

    Pc& pc_;
    std::deque<KeyPress> host_queue_;
    uint64_t idle_polls_ = 0;
    uint64_t calls_ = 0;
};

}  // namespace voxar::pc

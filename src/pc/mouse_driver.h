#pragma once
// The mouse driver, interrupt 33h (AX = function), in the doubled coordinates of mode 13h:
// the virtual screen is 640 x 400, so x and y are twice the pixel position.
//   0: reset: AX = FFFFh, BX = 2 buttons; pointer hidden at the centre (320, 200), full ranges,
//      press counts cleared
//   3: BX = buttons (bit 0 left, bit 1 right), CX = x, DX = y
//   4: set position CX, DX (kept inside the ranges)
//   5: BX = button: AX = buttons, BX = presses since the last call for it (then cleared),
//      CX, DX = where it was last pressed
//   7 / 8: horizontal / vertical range CX..DX (swapped when reversed; the pointer is moved in)
// Without a driver the vector leads to a bare IRET, so a reset finds AX unchanged (0).
//
// The host's movements and button changes reach the driver as they happen, with one exception: a
// button change that follows a movement in the same instant (one frame of real input, or a
// script's click) waits for the next driver call. A human's move comes before the click; a
// program that reads the position and then the press counts thus finds the press where the
// pointer went, whatever call the instant fell between.
#include <array>
#include <cstdint>
#include <deque>

#include "pc/registers.h"

namespace voxar::pc {

class Pc;

enum class MouseButton { kLeft = 0, kRight = 1 };

class MouseDriver {
  public:
    explicit MouseDriver(Pc& pc) : pc_(pc) {}
    void install();

    // From the host, in driver coordinates (0..639, 0..399 before the program narrows them).
    void move_to(int x, int y);
    void set_button(MouseButton button, bool down);
    bool host_events_pending() const { return !pending_.empty(); }

    int x() const { return x_; }
    int y() const { return y_; }
    uint16_t buttons() const { return buttons_; }
    // How many times the program called the driver (any function).
    uint64_t calls() const { return calls_; }

  private:
    struct HostEvent {
        uint64_t instant = 0;  // the tick the host delivered it
        bool is_move = true;
        int x = 0, y = 0;
        MouseButton button = MouseButton::kLeft;
        bool down = false;
    };
    void service(Registers& regs);
    void clamp();
    void apply(const HostEvent& event);
    void take_host_events();

    struct PressRecord {
        uint16_t count = 0;
        uint16_t x = 0, y = 0;
    };

    Pc& pc_;
    int x_ = 320, y_ = 200;
    int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 399;
    uint16_t buttons_ = 0;
    std::array<PressRecord, 3> presses_{};
    std::deque<HostEvent> pending_;
    uint64_t calls_ = 0;
};

}  // namespace voxar::pc

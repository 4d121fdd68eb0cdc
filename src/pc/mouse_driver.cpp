/*
 * Answers a program's mouse calls from a queue of what the host did. move_to and set_button only
 * append events stamped with the current tick; service, reached through vector 33h, drains them
 * through apply before it carries out the requested function. x(), y() and buttons() therefore lag
 * behind the host until the program calls.
 */
#include "pc/mouse_driver.h"

#include <algorithm>

#include "pc/pc.h"

namespace voxar::pc {

void MouseDriver::install() {
    pc_.cpu().set_vector(0x33, pc_.cpu().install_routine([this](Registers& r) { service(r); }));
}

void MouseDriver::clamp() {
    // std::clamp needs min <= max, which the swap in service keeps true for ranges the program
    // sets.
    x_ = std::clamp(x_, min_x_, max_x_);
    y_ = std::clamp(y_, min_y_, max_y_);
}

void MouseDriver::move_to(int x, int y) {
    pending_.push_back({pc_.now(), true, x, y, MouseButton::kLeft, false});
}

void MouseDriver::set_button(MouseButton button, bool down) {
    pending_.push_back({pc_.now(), false, 0, 0, button, down});
}

void MouseDriver::apply(const HostEvent& event) {
    if (event.is_move) {
        x_ = event.x;
        y_ = event.y;
        clamp();
        return;
    }
    MouseButton button = event.button;
    bool down = event.down;
    auto index = static_cast<size_t>(button);
    uint16_t bit = static_cast<uint16_t>(1u << index);
    bool was_down = (buttons_ & bit) != 0;
    // Only a change from up to down counts, so down, down, up records one press, placed where the
    // pointer stands once the earlier events are applied.
    if (down && !was_down) {
        PressRecord& p = presses_[index];
        if (p.count < 0x7FFF) ++p.count;
        p.x = static_cast<uint16_t>(x_);
        p.y = static_cast<uint16_t>(y_);
    }
    buttons_ = static_cast<uint16_t>(down ? buttons_ | bit : buttons_ & ~bit);
}

// Everything from earlier instants, and the latest instant up to a button change that follows a
// movement of that same instant.
void MouseDriver::take_host_events() {
    if (pending_.empty()) return;
    const uint64_t latest = pending_.back().instant;
    bool moved_now = false;
    while (!pending_.empty()) {
        const HostEvent& e = pending_.front();
        // With a move and a press both at tick 100, one call applies the move and returns; the
        // next starts with moved_now false and takes the press.
        if (e.instant == latest && !e.is_move && moved_now) return;
        if (e.instant == latest && e.is_move) moved_now = true;
        // e refers to the front element, so the pop has to come after apply.
        apply(e);
        pending_.pop_front();
    }
}

void MouseDriver::service(Registers& r) {
    ++calls_;
    take_host_events();
    switch (r.ax) {
        case 0x0000:
            min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 399;
            x_ = 320, y_ = 200;
            presses_ = {};
            r.ax = 0xFFFF;
            r.bx = 2;
            break;
        case 0x0003:
            r.bx = buttons_;
            r.cx = static_cast<uint16_t>(x_);
            r.dx = static_cast<uint16_t>(y_);
            break;
        case 0x0004:  // the program's own move takes effect at once
            // Read as signed: FFFFh is -1 and clamps to the lower bound, not the upper.
            x_ = static_cast<int16_t>(r.cx);
            y_ = static_cast<int16_t>(r.dx);
            clamp();
            break;
        case 0x0005: {
            // BX picks the button before the count overwrites it; a value above 2 falls back to
            // the left button.
            size_t index = r.bx < presses_.size() ? r.bx : 0;
            PressRecord& p = presses_[index];
            r.ax = buttons_;
            r.bx = p.count;
            r.cx = p.x;
            r.dx = p.y;
            p.count = 0;
            break;
        }
        case 0x0007:
        case 0x0008: {
            int low = static_cast<int16_t>(r.cx), high = static_cast<int16_t>(r.dx);
            if (low > high) std::swap(low, high);
            if (r.ax == 0x0007) {
                min_x_ = low, max_x_ = high;
            } else {
                min_y_ = low, max_y_ = high;
            }
            clamp();
            break;
        }
        default:
            break;
    }
}

}  // namespace voxar::pc

#pragma once
// The keyboard's own auto-repeat of a held key, at the rate and delay the program set with the
// keyboard's F3h command (the typematic byte), or the keyboard's power-on default.
//   bits 6-5: delay before the first repeat, (1 + n) x 250 ms
//   bits 4-0: period (8 + bits 2-0) x 2^(bits 4-3) x 4.17 ms: 00h = 30 per second, 1Fh = 2 per
//   second
#include <chrono>
#include <cstdint>
#include <optional>

#include "pc/bios_keyboard.h"

namespace voxar::host::sdl {

// 10.9 repeats per second after 500 ms.
inline constexpr uint8_t kDefaultTypematic = 0x2B;

struct TypematicTiming {
    std::chrono::microseconds delay;
    std::chrono::microseconds period;
};
TypematicTiming TimingOf(uint8_t typematic);

// One held key at a time, as a real keyboard repeats only the last key pressed.
class TypematicRepeat {
  public:
    using Clock = std::chrono::steady_clock;

    // `id` tells the held key apart (the host's scan code), so releasing another key keeps it.
    void press(int id, pc::KeyPress key, Clock::time_point now);
    void release(int id);
    void release_all() { held_.reset(); }
    // True when the held key repeats once more by `now` under `typematic` (the delay and period
    // count from the press). After a stall the keyboard does not burst out what it missed.
    bool repeat_due(Clock::time_point now, uint8_t typematic);
    pc::KeyPress key() const { return held_ ? held_->key : pc::KeyPress{}; }

  private:
    struct Held {
        int id;
        pc::KeyPress key;
        Clock::time_point pressed;
        int repeats_sent;
    };
    std::optional<Held> held_;
};

}  // namespace voxar::host::sdl

#pragma once
// Intel 8254 programmable interval timer, channels 0 (IRQ0) and 2 (the speaker), driven by the
// PIT input clock, one tick per CLK.
//
// Ports: 40h..42h counter data, 43h control word:
//   bits 7-6 counter (11 = read-back, unsupported), 5-4 access (00 latch, 01 LSB, 10 MSB,
//   11 LSB then MSB), 3-1 mode, 0 BCD (unsupported: treated as binary).
// Modes 2 and 3 are modelled exactly; the others count like mode 2.
//   mode 2: OUT high for N-1 CLKs, low for one, period N; a new count takes effect at the reload.
//   mode 3: OUT high for ceil(N/2) CLKs, low for floor(N/2), the counting element steps by 2;
//           a new count takes effect at the end of the current half-cycle.
// A control word sets OUT high and stops the counter until its count is written; the count is
// loaded on the CLK after the write. A count of 0 means 65536.
// Reads without a latch give the live counting element, low byte then high byte.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "pc/timing.h"

namespace voxar::pc {

class Pit {
  public:
    // Called for every change of a channel's OUT, in tick order.
    using OutputListener = std::function<void(int channel, Tick tick, bool high)>;

    // Channel 2's GATE comes from port 61h bit 0, which is clear after reset.
    Pit() { channels_[2].gate = false; }

    void set_output_listener(OutputListener listener) { listener_ = std::move(listener); }

    // Brings every channel's output up to tick t (boundaries at or before t are processed).
    // Inline for the common case of nothing to do: a program polling the count asks at every read.
    void advance_to(Tick t) {
        if (phase_end_known_ && t < next_phase_end_) return;
        step_to(t);
    }

    void write_control(Tick now, uint8_t value);
    void write_counter(Tick now, int channel, uint8_t value);
    uint8_t read_counter(Tick now, int channel);

    // GATE input (channel 2 through port 61h bit 0; channels 0 and 1 are tied high).
    void set_gate(Tick now, int channel, bool high);

    bool output(int channel) const { return channels_[channel].out; }
    // The tick of the next rising edge of OUT, or kNever. Asked before every step of the clock,
    // so it is kept until the channel changes.
    Tick next_rising_edge(int channel) const {
        const Channel& c = channels_[channel];
        if (!c.edge_known) {
            c.next_edge = compute_next_rising_edge(c);
            c.edge_known = true;
        }
        return c.next_edge;
    }

    static constexpr Tick kNever = ~Tick{0};

    // What a program polling a channel's count sees from tick `now` on, one read a tick: while
    // the channel counts through its current phase, unlatched, with the next read giving the low
    // byte, the count read at now + k is value - step * k (modulo 65536) for every tick before
    // `end`. Empty in any other state (latched, halfway through a pair, stopped, gated off, not
    // yet loaded), where only reads one by one tell. Brings the channels up to `now` first.
    struct CountRun {
        uint32_t value;  // the count at `now`, 0..65536
        uint32_t step;   // 2 in mode 3, 1 in mode 2's counting part, 0 in its low CLK
        Tick end;        // the tick at which this phase ends
    };
    std::optional<CountRun> count_run(int channel, Tick now);

  private:
    struct Channel {
        uint8_t mode = 3;
        uint8_t access = 3;  // 1 LSB, 2 MSB, 3 LSB then MSB
        bool write_high_next = false;
        bool read_high_next = false;
        bool latched = false;
        uint16_t latch_value = 0;
        uint8_t low_byte_written = 0;
        uint32_t count = 0;    // the count register, 1..65536, once written
        uint32_t pending = 0;  // a count written while counting, not yet in use (0 = none)
        uint32_t period = 0;   // the count in use
        bool counting = false;
        bool out = true;
        bool gate = true;
        bool high_phase = true;  // which part of the period the counter is in
        Tick phase_start = 0;    // tick at which the current phase began
        mutable bool edge_known = false;
        mutable Tick next_edge = 0;
    };
    static Tick compute_next_rising_edge(const Channel& c);
    void step_to(Tick t);

    static Tick phase_length(const Channel& c, bool high_phase, uint32_t period);
    static uint16_t live_value(const Channel& c, Tick now);
    void load_count(Channel& c, Tick now, uint32_t count);
    void set_out(int channel, Tick tick, bool high);
    void step_phase(int channel);

    std::array<Channel, 3> channels_{};
    OutputListener listener_;
    // The earliest end of a phase over the counting channels: advance_to has nothing to do
    // before it. The players' waits read the counter every tick, so this is asked very often.
    bool phase_end_known_ = false;
    Tick next_phase_end_ = 0;
};

}  // namespace voxar::pc

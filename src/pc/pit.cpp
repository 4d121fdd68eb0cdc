#include "pc/pit.h"

#include <algorithm>

namespace voxar::pc {

Tick Pit::phase_length(const Channel& c, bool high_phase, uint32_t period) {
    // A count of 1 is illegal in both modes; it still has to make time pass.
    Tick length;
    if (c.mode == 3) {
        length = high_phase ? (period + 1) / 2 : period / 2;
    } else {
        length = high_phase ? period - 1 : 1;  // mode 2: one CLK low at the end of each period
    }
    return length == 0 ? 1 : length;
}

void Pit::set_out(int channel, Tick tick, bool high) {
    Channel& c = channels_[channel];
    if (c.out == high) return;
    c.out = high;
    if (listener_) listener_(channel, tick, high);
}

// End of the current phase: mode 3 picks up a new count at every half-cycle, mode 2 only at
// the reload that ends the low CLK.
void Pit::step_phase(int channel) {
    Channel& c = channels_[channel];
    c.edge_known = false;
    phase_end_known_ = false;
    Tick boundary = c.phase_start + phase_length(c, c.high_phase, c.period);
    bool reload = c.mode == 3 || !c.high_phase;
    if (reload && c.pending != 0) {
        c.period = c.pending;
        c.pending = 0;
    }
    c.high_phase = !c.high_phase;
    c.phase_start = boundary;
    set_out(channel, boundary, c.high_phase);
}

void Pit::step_to(Tick t) {
    for (int i = 0; i < 3; ++i) {
        Channel& c = channels_[i];
        if (!c.counting || !c.gate) continue;
        while (c.phase_start + phase_length(c, c.high_phase, c.period) <= t)
            step_phase(i);
    }
    // After the steps, whose output listeners may have changed any channel.
    Tick next = kNever;
    for (const Channel& c : channels_)
        if (c.counting && c.gate)
            next = std::min(next, c.phase_start + phase_length(c, c.high_phase, c.period));
    next_phase_end_ = next;
    phase_end_known_ = true;
}

Tick Pit::compute_next_rising_edge(const Channel& c) {
    if (!c.counting || !c.gate) return kNever;
    Tick end = c.phase_start + phase_length(c, c.high_phase, c.period);
    if (!c.high_phase) return end;
    // Through the low half first; mode 3 may switch to a pending count there.
    uint32_t period = (c.mode == 3 && c.pending != 0) ? c.pending : c.period;
    return end + phase_length(c, false, period);
}

void Pit::load_count(Channel& c, Tick now, uint32_t count) {
    c.edge_known = false;
    phase_end_known_ = false;
    c.count = count;
    if (!c.counting) {
        // The count enters the counting element on the next CLK, with OUT high.
        c.period = count;
        c.pending = 0;
        c.counting = true;
        c.high_phase = true;
        c.phase_start = now + 1;
    } else {
        c.pending = count;
    }
}

void Pit::write_control(Tick now, uint8_t value) {
    advance_to(now);
    int channel = value >> 6;
    if (channel == 3) return;  // read-back command: not used by DOS programs of this kind
    Channel& c = channels_[channel];
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {
        if (!c.latched) {
            c.latched = true;
            c.latch_value = live_value(c, now);
        }
        return;
    }
    c.edge_known = false;
    phase_end_known_ = false;
    c.access = access;
    c.mode = (value >> 1) & 7;
    if (c.mode > 5) c.mode -= 4;  // 110 and 111 are modes 2 and 3
    c.write_high_next = false;
    c.read_high_next = false;
    c.latched = false;
    c.counting = false;
    c.pending = 0;
    c.high_phase = true;
    set_out(channel, now, true);
}

void Pit::write_counter(Tick now, int channel, uint8_t value) {
    advance_to(now);
    Channel& c = channels_[channel];
    uint32_t count;
    switch (c.access) {
        case 1:
            count = value;
            break;
        case 2:
            count = static_cast<uint32_t>(value) << 8;
            break;
        default:
            if (!c.write_high_next) {
                c.low_byte_written = value;
                c.write_high_next = true;
                return;
            }
            c.write_high_next = false;
            count = c.low_byte_written | static_cast<uint32_t>(value) << 8;
            break;
    }
    load_count(c, now, count == 0 ? 65536 : count);
}

uint16_t Pit::live_value(const Channel& c, Tick now) {
    if (!c.counting) return static_cast<uint16_t>(c.count);
    if (now < c.phase_start) return static_cast<uint16_t>(c.period);  // loads on the next CLK
    Tick k = now - c.phase_start;
    if (c.mode == 3) return static_cast<uint16_t>((c.period & ~1u) - 2 * k);
    return static_cast<uint16_t>(c.high_phase ? c.period - k : 1);
}

uint8_t Pit::read_counter(Tick now, int channel) {
    advance_to(now);
    Channel& c = channels_[channel];
    uint16_t value = c.latched ? c.latch_value : live_value(c, now);
    uint8_t byte;
    switch (c.access) {
        case 1:
            byte = static_cast<uint8_t>(value);
            c.latched = false;
            break;
        case 2:
            byte = static_cast<uint8_t>(value >> 8);
            c.latched = false;
            break;
        default:
            byte = static_cast<uint8_t>(c.read_high_next ? value >> 8 : value);
            if (c.read_high_next) c.latched = false;
            c.read_high_next = !c.read_high_next;
            break;
    }
    return byte;
}

std::optional<Pit::CountRun> Pit::count_run(int channel, Tick now) {
    advance_to(now);
    const Channel& c = channels_[channel];
    if (c.access != 3 || c.latched || c.read_high_next || !c.counting || !c.gate ||
        now < c.phase_start)
        return std::nullopt;
    const auto k = static_cast<uint32_t>(now - c.phase_start);
    const Tick end = c.phase_start + phase_length(c, c.high_phase, c.period);
    if (c.mode == 3) return CountRun{(c.period & ~1u) - 2 * k, 2, end};
    if (c.high_phase) return CountRun{c.period - k, 1, end};
    return CountRun{1, 0, end};
}

void Pit::set_gate(Tick now, int channel, bool high) {
    advance_to(now);
    Channel& c = channels_[channel];
    if (c.gate == high) return;
    c.edge_known = false;
    phase_end_known_ = false;
    c.gate = high;
    if (!high) {
        // Counting stops and OUT is forced high in modes 2 and 3.
        set_out(channel, now, true);
        return;
    }
    // A rising GATE reloads the count and restarts the period on the next CLK.
    if (c.counting) {
        c.period = c.pending != 0 ? c.pending : c.count;
        c.pending = 0;
        c.counting = true;
        c.high_phase = true;
        c.phase_start = now + 1;
    }
}

}  // namespace voxar::pc

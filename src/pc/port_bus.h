#pragma once
// The I/O port bus: one read and one write handler per port. An unhandled read gives FFh (an
// open bus); an unhandled write goes nowhere. Every device of this PC sits below 400h, the ten
// address bits of the ISA bus; the handlers are kept in a table by port for the programs that
// poll a port in a tight loop (the synthesizer's waits read the timer's count millions of times
// a minute). Ports from 400h up have no device.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

#include "pc/timing.h"

namespace voxar::pc {

class PortBus {
  public:
    using Reader = std::function<uint8_t(Tick now)>;
    using Writer = std::function<void(Tick now, uint8_t value)>;
    using WriteObserver = std::function<void(uint16_t port, Tick now, uint8_t value)>;

    static constexpr uint16_t kPorts = 0x400;

    void on_read(uint16_t port, Reader reader) {
        if (port >= kPorts) return;
        (*readers_)[port] = std::move(reader);
        modelled_.reset(port);
    }
    // The machine's own devices whose reads it can also work out without the handler (the
    // timer's count, the OPL2's status): marked after they are installed, and unmarked when
    // anyone puts another handler on the port, which must then see every read.
    void mark_modelled_read(uint16_t port) {
        if (port < kPorts) modelled_.set(port);
    }
    bool modelled_read(uint16_t port) const { return port < kPorts && modelled_.test(port); }
    void on_write(uint16_t port, Writer writer) {
        if (port < kPorts) (*writers_)[port] = std::move(writer);
    }
    // Sees every write before its handler does: for tests and traces of what a program sends.
    void set_write_observer(WriteObserver observer) { observer_ = std::move(observer); }

    uint8_t read(uint16_t port, Tick now) const {
        if (port >= kPorts || !(*readers_)[port]) return 0xFF;
        return (*readers_)[port](now);
    }
    void write(uint16_t port, Tick now, uint8_t value) const {
        if (observer_) observer_(port, now, value);
        if (port < kPorts && (*writers_)[port]) (*writers_)[port](now, value);
    }

  private:
    // On the heap: 1024 handlers each way would make every Pc 64 KB larger on the stack.
    std::unique_ptr<std::array<Reader, kPorts>> readers_ =
        std::make_unique<std::array<Reader, kPorts>>();
    std::unique_ptr<std::array<Writer, kPorts>> writers_ =
        std::make_unique<std::array<Writer, kPorts>>();
    WriteObserver observer_;
    std::bitset<kPorts> modelled_;
};

}  // namespace voxar::pc

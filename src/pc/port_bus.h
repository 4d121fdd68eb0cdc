#pragma once
// The I/O port bus: one read and one write handler per port. An unhandled read gives FFh (an
// open bus); an unhandled write goes nowhere.
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "pc/timing.h"

namespace voxar::pc {

class PortBus {
  public:
    using Reader = std::function<uint8_t(Tick now)>;
    using Writer = std::function<void(Tick now, uint8_t value)>;
    using WriteObserver = std::function<void(uint16_t port, Tick now, uint8_t value)>;

    void on_read(uint16_t port, Reader reader) { readers_[port] = std::move(reader); }
    void on_write(uint16_t port, Writer writer) { writers_[port] = std::move(writer); }
    // Sees every write before its handler does: for tests and traces of what a program sends.
    void set_write_observer(WriteObserver observer) { observer_ = std::move(observer); }

    uint8_t read(uint16_t port, Tick now) const {
        auto it = readers_.find(port);
        return it == readers_.end() ? 0xFF : it->second(now);
    }
    void write(uint16_t port, Tick now, uint8_t value) const {
        if (observer_) observer_(port, now, value);
        auto it = writers_.find(port);
        if (it != writers_.end()) it->second(now, value);
    }

  private:
    std::unordered_map<uint16_t, Reader> readers_;
    std::unordered_map<uint16_t, Writer> writers_;
    WriteObserver observer_;
};

}  // namespace voxar::pc

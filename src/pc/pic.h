#pragma once
// Intel 8259A interrupt controller (master only), as the PC BIOS sets it up: edge triggered,
// IRQ n on vector 08h + n, IRQ0 the highest priority.
//   port 20h write: 20h = non-specific EOI (clears the highest in-service bit); other OCW2/OCW3
//                   and ICW values are accepted and ignored. Read: the request register.
//   port 21h write/read: the mask register (bit n = 1 masks IRQ n).
// A request made while its line is masked stays in the request register: several edges collapse
// into one, delivered once the line is unmasked.
#include <cstdint>
#include <optional>

namespace voxar::pc {

class Pic {
  public:
    void request(int line) { irr_ |= static_cast<uint8_t>(1u << line); }

    // Some request is unmasked (it may still wait behind one in service).
    bool unmasked_request() const { return (irr_ & ~imr_) != 0; }

    // The line the CPU should take now (IF permitting), if any: the highest priority request
    // that is unmasked and not blocked by an equal or higher priority in service.
    std::optional<int> ready() const {
        if ((irr_ & ~imr_) == 0) return std::nullopt;  // the common case, asked after every OUT
        for (int line = 0; line < 8; ++line) {
            uint8_t bit = static_cast<uint8_t>(1u << line);
            if (isr_ & bit) return std::nullopt;
            if ((irr_ & bit) && !(imr_ & bit)) return line;
        }
        return std::nullopt;
    }
    // INTA: the request moves to in-service.
    void acknowledge(int line) {
        uint8_t bit = static_cast<uint8_t>(1u << line);
        irr_ = static_cast<uint8_t>(irr_ & ~bit);
        isr_ |= bit;
    }

    void write_command(uint8_t value) {
        if (value == 0x20) {
            for (int line = 0; line < 8; ++line) {
                uint8_t bit = static_cast<uint8_t>(1u << line);
                if (isr_ & bit) {
                    isr_ = static_cast<uint8_t>(isr_ & ~bit);
                    break;
                }
            }
        }
    }
    uint8_t read_command() const { return irr_; }
    void write_mask(uint8_t value) { imr_ = value; }
    uint8_t mask() const { return imr_; }
    uint8_t in_service() const { return isr_; }
    uint8_t requests() const { return irr_; }

  private:
    uint8_t irr_ = 0;
    uint8_t isr_ = 0;
    // The BIOS leaves the timer, keyboard, cascade, and disk lines open.
    uint8_t imr_ = 0xB8;
};

}  // namespace voxar::pc

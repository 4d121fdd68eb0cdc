#pragma once
// The 8042 keyboard controller as far as a program talks to the keyboard itself:
//   64h read: status, bit 0 = output buffer full, bit 1 = input buffer full (never: bytes are
//             taken at once).  60h write: a byte for the keyboard.  60h read: the reply.
// The keyboard acknowledges every byte with FAh (the F3h "set typematic rate/delay" command and
// its value among them), unless the machine is set up with a keyboard that never answers.
#include <cstdint>
#include <optional>

namespace voxar::pc {

class KeyboardController {
  public:
    explicit KeyboardController(bool acknowledges) : acknowledges_(acknowledges) {}

    uint8_t read_status() const { return output_full_ ? 0x15 : 0x14; }  // bit 2: self-test passed
    uint8_t read_data() {
        output_full_ = false;
        return output_;
    }
    void write_data(uint8_t value) {
        if (!acknowledges_) return;
        if (expecting_typematic_) {
            expecting_typematic_ = false;
            typematic_ = value;
        } else if (value == 0xF3) {
            expecting_typematic_ = true;
        }
        output_ = 0xFA;
        output_full_ = true;
    }
    void write_command(uint8_t) {}

    // The last typematic value the keyboard accepted (bits 6-5 delay, 4-0 rate), if any.
    std::optional<uint8_t> typematic() const { return typematic_; }

  private:
    bool acknowledges_;
    bool output_full_ = false;
    uint8_t output_ = 0;
    bool expecting_typematic_ = false;
    std::optional<uint8_t> typematic_;
};

}  // namespace voxar::pc

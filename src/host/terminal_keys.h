#pragma once
// Keys from the terminal the program was started in: the terminal goes into raw mode (no line
// editing, no echo; Ctrl+C still interrupts) for as long as this object lives, and every byte
// typed becomes one key press. The terminal is put back at the end, and also when SIGINT or
// SIGTERM ends the process.
#include <termios.h>

#include <memory>
#include <vector>

#include "pc/bios_keyboard.h"

namespace voxar::host {

class TerminalKeys {
  public:
    // Nothing when `fd` is not a terminal (or its mode cannot be set).
    static std::unique_ptr<TerminalKeys> Open(int fd);
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    // The keys typed since the last call; never waits.
    std::vector<pc::KeyPress> take_keys();

    // Open() makes it, after the terminal went raw: `saved` is the mode to put back.
    TerminalKeys(int fd, const termios& saved) : fd_(fd), saved_(saved) {}

  private:
    int fd_;
    termios saved_;
};

// A byte from the terminal as the BIOS would report its key: printable characters as typed,
// Esc, Enter (CR or LF), Backspace (BS or DEL) and Tab with their codes, anything else as the
// byte with no scan code.
pc::KeyPress KeyForTerminalByte(unsigned char byte);

}  // namespace voxar::host

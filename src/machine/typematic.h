#pragma once
// The keyboard's fastest key repeat, set once at start-up.
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

// Sends the keyboard command F3h (set typematic rate and delay) and then the value 00h (30
// characters per second after 250 ms) through the 8042 (status 64h, data 60h). Each byte gets up
// to 10 attempts; an attempt waits for the controller's input buffer to empty, writes the byte,
// waits for a reply and reads it, with one budget of 65536 status polls for both waits, and
// succeeds on FAh (acknowledge). Runs with interrupts disabled and enables them at the end.
// Result 0 when both bytes were acknowledged, 1 otherwise (the value is not sent after a
// command that failed).
uint16_t SetFastTypematic(pc::Machine& pc);

}  // namespace voxar::machine

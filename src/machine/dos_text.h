#pragma once
// Text-mode output and the program's end, through DOS as the program does before the picture
// screen exists.
#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace voxar::machine {

// Writes the text to standard output (interrupt 21h function 40h, handle 1) from the service
// segment's text buffer, in pieces when it is longer than the buffer.
void PrintText(pc::Machine& pc, std::string_view text);
// The text followed by CR LF.
void PrintLine(pc::Machine& pc, std::string_view text);

// Interrupt 21h function 4Ch with the exit code in AL: the one way the program ends itself. DOS
// does not return: the emulated DOS ends the program by throwing pc::ProgramExited, which
// callers let pass.
[[noreturn]] void EndProgram(pc::Machine& pc, uint8_t exitCode);

}  // namespace voxar::machine

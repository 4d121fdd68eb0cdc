#pragma once
// The fully qualified path of the running program, as DOS 3 and later give it to every program:
// after the strings of its environment block. The picture loader opens the executable through it,
// so the program starts from any directory.
#include <string>

#include "pc/machine.h"

namespace voxar::ui {

// DOS 62h gives the PSP, whose word at 2Ch is the environment segment. The block holds
// NAME=value strings, each zero-terminated, then an empty string, a word (normally 1) and the
// zero-terminated path. Empty when the block has no end within its 32 KB.
std::string ProgramPath(pc::Machine& pc);

}  // namespace voxar::ui

#pragma once
// The message dialog as it can be shown before the picture screen exists.
#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/machine.h"

namespace voxar::machine {

// A message dialog: shows the title and the message, waits for an answer, returns 1 (OK) or 2
// (CANCEL). The picture-screen dialog belongs to the program; the memory manager is given one.
using MessageDialogHandler =
    std::function<uint16_t(std::string_view title, std::string_view message)>;

// The text-mode form: prints the title, the message cut into the lines the window would show
// (15-character slices without their leading and trailing blanks) and the two answers, then
// waits on the BIOS keyboard (interrupt 16h, AH=00h) for O or C, either case; every other key
// is ignored.
uint16_t TextModeMessageDialog(pc::Machine& pc, std::string_view title, std::string_view message);

}  // namespace voxar::machine

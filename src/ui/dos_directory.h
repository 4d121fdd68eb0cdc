#pragma once
// The current drive and directory of DOS, which the file selector changes for good.
#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace voxar::ui {

// DOS 3Bh on path (at most 200 characters are passed). False when DOS refused it; nothing is
// reported here.
bool ChangeDirectory(pc::Machine& pc, std::string_view path);

// DOS 0Eh with drive (0 = A:), then 19h: DOS ignores a drive that does not exist without a word,
// so only reading the current drive back tells whether drive is now the current one.
bool SelectDrive(pc::Machine& pc, uint8_t drive);

}  // namespace voxar::ui

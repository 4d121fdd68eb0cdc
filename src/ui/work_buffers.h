#pragma once
// Where the toolkit keeps its small work buffers: offsets in the program's data segment
// (state::segments::kProgramData, 0200h), of which the toolkit owns 0000h..03FFh. DOS, the mouse
// driver and the font renderer read their arguments from conventional memory, so texts and
// single bytes are staged here before a call.
#include <cstdint>

#include "state/segments.h"

namespace voxar::ui::work {

inline constexpr uint16_t kSegment = state::segments::kProgramData;

// DrawText: up to 255 character codes and the terminating zero.
inline constexpr uint16_t kTextBuffer = 0x0000;
inline constexpr uint16_t kTextBufferSize = 256;

// DOS paths (FileOpen's names, the file selector's masks and directories): up to 200 characters
// and the terminating zero.
inline constexpr uint16_t kFileNameBuffer = 0x0100;
inline constexpr uint16_t kFileNameMaxLength = 200;

// Picture loading: the 8 hexadecimal digits of a picture's length field, read one at a time,
// and the single palette byte that each one-byte read of the palette lands in.
inline constexpr uint16_t kLengthDigits = 0x01D0;
inline constexpr uint16_t kLengthDigitCount = 8;
inline constexpr uint16_t kPaletteByte = 0x01D8;

// The pointer: an 8 x 11 save-under area followed by the 8 x 11 shape (PointerImage's layout),
// where GrabRect, PutRect and OrPutRect can reach them.
inline constexpr uint16_t kPointerImage = 0x0200;
inline constexpr uint16_t kPointerSaveUnder = kPointerImage;
inline constexpr uint16_t kPointerShape = kPointerImage + 88;
inline constexpr uint16_t kPointerImageEnd = kPointerImage + 176;

static_assert(kTextBuffer + kTextBufferSize <= kFileNameBuffer);
static_assert(kFileNameBuffer + kFileNameMaxLength + 1 <= kLengthDigits);
static_assert(kLengthDigits + kLengthDigitCount <= kPaletteByte);
static_assert(kPaletteByte < kPointerImage);
static_assert(kPointerImageEnd <= 0x0400, "the toolkit owns 0000h..03FFh of the data segment");

}  // namespace voxar::ui::work

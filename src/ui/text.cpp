#include "ui/text.h"

#include <algorithm>

#include "machine/far_memory.h"
#include "machine/tiny_font.h"
#include "ui/work_buffers.h"

namespace voxar::ui {

void DrawText(pc::Machine& pc, std::string_view text, uint16_t x, uint16_t y, uint16_t colour,
              uint16_t scale, uint16_t surface) {
    // The font renderer reads a zero-terminated string from conventional memory.
    const size_t length = std::min(text.size(), kDrawTextMaxLength);
    for (size_t i = 0; i < length; ++i)
        machine::FarWriteByte(pc, work::kSegment, static_cast<uint16_t>(work::kTextBuffer + i),
                              static_cast<uint8_t>(text[i]));
    machine::FarWriteByte(pc, work::kSegment, static_cast<uint16_t>(work::kTextBuffer + length), 0);
    // Packed attribute: scale in the high byte, colour in the low byte.
    const auto attribute = static_cast<uint16_t>(scale * 256 + (colour & 0xFF));
    machine::DrawTinyText(pc, work::kSegment, work::kTextBuffer, x, y, attribute, surface);
}

}  // namespace voxar::ui

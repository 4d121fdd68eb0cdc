#pragma once
// Rectangle operations of the mode 13h screen (A000h, 320 bytes per row) and the picture buffers
// of the same layout. A surface is a segment, the 16-bit offset of the top-left byte and a pitch.
// Each row is one upward string move or store of width bytes; offsets are 16-bit and wrap inside
// their segment; no clipping. Width 0 changes nothing; height 0 is refused (kRowCountZero).
// Value and colour use their low 8 bits.
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

// Packs a rectangle of a surface into a buffer: the source advances by pitch, the destination
// by width.
void GrabRect(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
              uint16_t destinationSegment, uint16_t destinationOffset, uint16_t width,
              uint16_t height, uint16_t pitch);
// Puts a packed buffer back: the source advances by width, the destination by pitch.
void PutRect(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
             uint16_t destinationSegment, uint16_t destinationOffset, uint16_t width,
             uint16_t height, uint16_t pitch);
// As PutRect, each destination byte becoming destination OR source.
void OrPutRect(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
               uint16_t destinationSegment, uint16_t destinationOffset, uint16_t width,
               uint16_t height, uint16_t pitch);
// Surface to surface of the same pitch.
void CopyRect(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
              uint16_t destinationSegment, uint16_t destinationOffset, uint16_t width,
              uint16_t height, uint16_t pitch);
void FillRect(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t width, uint16_t height,
              uint16_t pitch, uint16_t colour);
// Every byte XOR= value: applying it twice gives the rectangle back (the highlight of buttons).
void XorFillRect(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t width,
                 uint16_t height, uint16_t pitch, uint16_t value);

}  // namespace voxar::machine

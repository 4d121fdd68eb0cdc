/*
 * Copies, merges and fills rectangles of bytes addressed by segment and 16-bit offset, one row at
 * a time. The three plain copies differ only in the row steps they give CopyRows: pitch for a
 * surface, width for a packed buffer. The OR and XOR forms share CombineRows, which hands each
 * destination byte to a small function and writes back its result. Each operation passes its
 * height through RowsAccepted before touching memory.
 */
#include "machine/rectangles.h"

#include "machine/far_memory.h"

namespace voxar::machine {

namespace {

bool RowsAccepted(pc::Machine& pc, uint16_t height) {
    // The row loops would do nothing for height 0 anyway; this test exists so that the case is
    // reported as a fault.
    if (height != 0) return true;
    pc.memory().faults().report(pc::MachineError::kRowCountZero);
    return false;
}

void CopyRows(pc::Machine& pc, uint16_t source_segment, uint16_t source_offset,
              uint16_t destination_segment, uint16_t destination_offset, uint16_t width,
              uint16_t height, uint16_t source_step, uint16_t destination_step) {
    if (!RowsAccepted(pc, height)) return;
    for (uint16_t row = 0; row < height; ++row) {
        FarCopyBytes(pc, source_segment, source_offset, destination_segment, destination_offset,
                     width);
        // The sum is made in int and cut back to 16 bits: FFF0h + 320 is 10130h, so the next row
        // starts at 0130h of the same segment.
        source_offset = static_cast<uint16_t>(source_offset + source_step);
        destination_offset = static_cast<uint16_t>(destination_offset + destination_step);
    }
}

// Read-modify-write of every byte of a rectangle, row by row, offsets wrapping in the segment.
template <typename Combine>
void CombineRows(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t width,
                 uint16_t height, uint16_t pitch, Combine combine) {
    if (!RowsAccepted(pc, height)) return;
    pc::Memory& memory = pc.memory();
    for (uint16_t row = 0; row < height; ++row) {
        for (uint16_t x = 0; x < width; ++x) {
            auto at = static_cast<uint16_t>(offset + x);
            // Each result is written before the next byte is read, so a combine function that
            // reads memory overlapping the destination sees bytes already changed.
            memory.write8(segment, at, combine(memory.read8(segment, at), row, x));
        }
        offset = static_cast<uint16_t>(offset + pitch);
    }
}

}  // namespace

void GrabRect(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
              uint16_t destinationSegment, uint16_t destinationOffset, uint16_t width,
              uint16_t height, uint16_t pitch) {
    // For a 16-byte width and a pitch of 320, row 1 is read 320 bytes on and written 16 bytes on.
    CopyRows(pc, sourceSegment, sourceOffset, destinationSegment, destinationOffset, width, height,
             pitch, width);
}

void PutRect(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
             uint16_t destinationSegment, uint16_t destinationOffset, uint16_t width,
             uint16_t height, uint16_t pitch) {
    CopyRows(pc, sourceSegment, sourceOffset, destinationSegment, destinationOffset, width, height,
             width, pitch);
}

void OrPutRect(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
               uint16_t destinationSegment, uint16_t destinationOffset, uint16_t width,
               uint16_t height, uint16_t pitch) {
    pc::Memory& memory = pc.memory();
    CombineRows(pc, destinationSegment, destinationOffset, width, height, pitch,
                [&](uint8_t below, uint16_t row, uint16_t x) {
                    // The packed source: row after row of width bytes.
                    auto at = static_cast<uint16_t>(sourceOffset + row * width + x);
                    // A source byte of 0 leaves the destination as it was; 0Fh over 30h gives 3Fh.
                    return static_cast<uint8_t>(below | memory.read8(sourceSegment, at));
                });
}

void CopyRect(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
              uint16_t destinationSegment, uint16_t destinationOffset, uint16_t width,
              uint16_t height, uint16_t pitch) {
    // Rows go from first to last, so copying a surface area one row down onto itself repeats its
    // first row: row 1 is overwritten before it is read.
    CopyRows(pc, sourceSegment, sourceOffset, destinationSegment, destinationOffset, width, height,
             pitch, pitch);
}

void FillRect(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t width, uint16_t height,
              uint16_t pitch, uint16_t colour) {
    if (!RowsAccepted(pc, height)) return;
    for (uint16_t row = 0; row < height; ++row) {
        FarFillBytes(pc, segment, offset, colour, width);
        offset = static_cast<uint16_t>(offset + pitch);
    }
}

void XorFillRect(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t width,
                 uint16_t height, uint16_t pitch, uint16_t value) {
    // Only the low byte counts, so 0100h changes nothing; 0Fh turns 35h into 3Ah.
    const auto mask = static_cast<uint8_t>(value);
    CombineRows(
        pc, segment, offset, width, height, pitch,
        [mask](uint8_t below, uint16_t, uint16_t) { return static_cast<uint8_t>(below ^ mask); });
}

}  // namespace voxar::machine

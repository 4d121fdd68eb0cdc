/*
 * Reads, writes, copies and fills emulated memory by segment and offset. Single accesses go
 * straight to pc::Memory, while the counted ones meet in Copy() and Fill() with an element width
 * of 1, 2 or 4 bytes. Those two use linear addresses when the whole block stays inside its 64 KiB
 * segment. Otherwise they step through it element by element, so that the offset wraps to the
 * start of the segment instead of running into the memory behind it.
 */
#include "machine/far_memory.h"

#include "machine/string_moves.h"

namespace voxar::machine {

namespace {

bool StaysInSegment(uint16_t offset, uint64_t bytes) {
    // The end is exclusive: offset 0xFFF0 with 16 bytes gives 0x10000 and fits, with 17 bytes it
    // does not. The sum is 64-bit, so it cannot wrap itself.
    return offset + bytes <= 0x10000;
}

// A width other than 1 or 2 is taken as 4.
uint32_t ReadElement(pc::Memory& memory, uint16_t segment, uint16_t offset, unsigned width) {
    switch (width) {
        case 1:
            return memory.read8(segment, offset);
        case 2:
            return memory.read16(segment, offset);
        default:
            return memory.read32(segment, offset);
    }
}

void WriteElement(pc::Memory& memory, uint16_t segment, uint16_t offset, unsigned width,
                  uint32_t value) {
    switch (width) {
        case 1:
            memory.write8(segment, offset, static_cast<uint8_t>(value));
            break;
        case 2:
            memory.write16(segment, offset, static_cast<uint16_t>(value));
            break;
        default:
            memory.write32(segment, offset, value);
            break;
    }
}

void Copy(pc::Machine& pc, uint16_t source_segment, uint16_t source_offset,
          uint16_t destination_segment, uint16_t destination_offset, uint16_t count,
          unsigned width) {
    pc::Memory& memory = pc.memory();
    // 65535 dwords are 262140 bytes, far more than 16 bits hold, so the product is formed in 64
    // bits.
    const uint64_t bytes = uint64_t{count} * width;
    // Both blocks must fit; if either one wraps, the whole copy takes the slow path.
    if (StaysInSegment(source_offset, bytes) && StaysInSegment(destination_offset, bytes)) {
        detail::MoveAscending(memory, pc::Memory::linear(source_segment, source_offset),
                              pc::Memory::linear(destination_segment, destination_offset), count,
                              width);
        return;
    }
    // An offset wraps to the start of its segment on the way: element by element.
    for (uint16_t i = 0; i < count; ++i) {
        // Each element is written before the next is read, so overlap matters: three bytes from
        // 0xFFFE to 0xFFFF repeat the first byte at 0xFFFF, 0 and 1.
        uint32_t element = ReadElement(memory, source_segment, source_offset, width);
        WriteElement(memory, destination_segment, destination_offset, width, element);
        // The cast does the wrapping: 0xFFFE + 4 becomes 0x0002.
        source_offset = static_cast<uint16_t>(source_offset + width);
        destination_offset = static_cast<uint16_t>(destination_offset + width);
    }
}

void Fill(pc::Machine& pc, uint16_t segment, uint16_t offset, uint32_t value, uint16_t count,
          unsigned width) {
    pc::Memory& memory = pc.memory();
    const uint64_t bytes = uint64_t{count} * width;
    if (StaysInSegment(offset, bytes)) {
        detail::StoreAscending(memory, pc::Memory::linear(segment, offset), value, count, width);
        return;
    }
    // Three words from 0xFFFE go to offsets 0xFFFE, 0 and 2.
    for (uint16_t i = 0; i < count; ++i) {
        WriteElement(memory, segment, offset, width, value);
        offset = static_cast<uint16_t>(offset + width);
    }
}

}  // namespace

uint16_t FarReadByte(pc::Machine& pc, uint16_t segment, uint16_t offset) {
    return pc.memory().read8(segment, offset);
}

uint16_t FarReadWord(pc::Machine& pc, uint16_t segment, uint16_t offset) {
    return pc.memory().read16(segment, offset);
}

uint32_t FarReadDword(pc::Machine& pc, uint16_t segment, uint16_t offset) {
    return pc.memory().read32(segment, offset);
}

void FarWriteByte(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t value) {
    // Only the low byte is stored: 0x1234 writes 0x34.
    pc.memory().write8(segment, offset, static_cast<uint8_t>(value));
}

void FarWriteWord(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t value) {
    pc.memory().write16(segment, offset, value);
}

void FarWriteDword(pc::Machine& pc, uint16_t segment, uint16_t offset, uint32_t value) {
    pc.memory().write32(segment, offset, value);
}

void FarCopyBytes(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                  uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count) {
    Copy(pc, sourceSegment, sourceOffset, destinationSegment, destinationOffset, count, 1);
}

void FarCopyWords(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                  uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count) {
    Copy(pc, sourceSegment, sourceOffset, destinationSegment, destinationOffset, count, 2);
}

void FarCopyDwords(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                   uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count) {
    // The count is in elements, not bytes: 0x4000 dwords from offset 0 fill exactly one segment,
    // and one more would wrap onto its start.
    Copy(pc, sourceSegment, sourceOffset, destinationSegment, destinationOffset, count, 4);
}

void FarFillBytes(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t value,
                  uint16_t count) {
    Fill(pc, segment, offset, value, count, 1);
}

void FarFillWords(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t value,
                  uint16_t count) {
    Fill(pc, segment, offset, value, count, 2);
}

void FarFillDwords(pc::Machine& pc, uint16_t segment, uint16_t offset, uint32_t value,
                   uint16_t count) {
    Fill(pc, segment, offset, value, count, 4);
}

}  // namespace voxar::machine

/*
 * Reads, writes, copies and fills the machine's memory by 32-bit linear address. Single accesses
 * go through Accessible, which tests the segment limit and then the range; copies and fills test
 * only the limit here and hand the work to the ascending helpers of string_moves. A limit refusal
 * is recorded in the memory's fault list and the function returns normally, so a caller gets no
 * error result, only a 0 from a read. The limit depends on the processor's state, so an address
 * refused before flat mode can be accepted after it.
 */
#include "machine/flat_memory.h"

#include "machine/string_moves.h"

namespace voxar::machine {

namespace {

// In real mode the data segment's limit stays FFFFh until flat real mode raises it: an access
// whose last byte lies above it faults (#GP) and is not performed.
bool WithinSegmentLimit(pc::Machine& pc, FlatAddress address, uint64_t bytes) {
    if (pc.cpu().flat_segment_limits()) return true;
    // The 64-bit sum cannot wrap: a dword at FFFFFFFFh sums to 100000003h and is refused, where 32
    // bits would give 3 and pass. A word at FFFEh reaches exactly 10000h and passes.
    if (uint64_t{address} + bytes <= 0x10000) return true;
    pc.memory().faults().report(pc::MachineError::kSegmentLimit);
    return false;
}

bool Accessible(pc::Machine& pc, FlatAddress address, uint64_t bytes) {
    // The limit comes first, so an access it refuses never reaches the range check.
    return WithinSegmentLimit(pc, address, bytes) &&
           detail::CheckRange(pc.memory(), address, bytes);
}

void Copy(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t count,
          unsigned width) {
    // A zero count leaves before the limit test, so it reports no limit fault whatever the
    // addresses.
    if (count == 0) return;
    // Widened before multiplying: 40000000h dwords are 100000000h bytes, which 32 bits would cut
    // to 0.
    const uint64_t bytes = uint64_t{count} * width;
    // Both whole ranges are tested before the first element moves; a refused source skips the
    // destination's test, giving one fault.
    if (!WithinSegmentLimit(pc, source, bytes) || !WithinSegmentLimit(pc, destination, bytes))
        return;
    detail::MoveAscending(pc.memory(), source, destination, count, width);
}

void Fill(pc::Machine& pc, FlatAddress address, uint32_t value, uint32_t count, unsigned width) {
    if (count == 0) return;
    if (!WithinSegmentLimit(pc, address, uint64_t{count} * width)) return;
    detail::StoreAscending(pc.memory(), address, value, count, width);
}

void CopyRows(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t rowLength,
              uint32_t rows, uint32_t source_step, uint32_t destination_step) {
    if (rows == 0) {
        pc.memory().faults().report(pc::MachineError::kRowCountZero);
        return;
    }
    for (uint32_t row = 0; row < rows; ++row) {
        // Each row is tested on its own, and the bytes skipped between rows are not tested.
        Copy(pc, source, destination, rowLength, 1);
        source += source_step;
        destination += destination_step;
    }
}

}  // namespace

uint16_t FlatReadByte(pc::Machine& pc, FlatAddress address) {
    return Accessible(pc, address, 1) ? pc.memory().read8(address) : 0;
}

uint16_t FlatReadWord(pc::Machine& pc, FlatAddress address) {
    return Accessible(pc, address, 2) ? pc.memory().read16(address) : 0;
}

uint32_t FlatReadDword(pc::Machine& pc, FlatAddress address) {
    return Accessible(pc, address, 4) ? pc.memory().read32(address) : 0;
}

void FlatWriteByte(pc::Machine& pc, FlatAddress address, uint16_t value) {
    if (Accessible(pc, address, 1)) pc.memory().write8(address, static_cast<uint8_t>(value));
}

void FlatWriteWord(pc::Machine& pc, FlatAddress address, uint16_t value) {
    if (Accessible(pc, address, 2)) pc.memory().write16(address, value);
}

void FlatWriteDword(pc::Machine& pc, FlatAddress address, uint32_t value) {
    if (Accessible(pc, address, 4)) pc.memory().write32(address, value);
}

void FlatCopyBytes(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t count) {
    Copy(pc, source, destination, count, 1);
}

void FlatCopyWords(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t count) {
    Copy(pc, source, destination, count, 2);
}

void FlatCopyDwords(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t count) {
    Copy(pc, source, destination, count, 4);
}

void FlatFillBytes(pc::Machine& pc, FlatAddress address, uint16_t value, uint32_t count) {
    Fill(pc, address, value, count, 1);
}

void FlatFillWords(pc::Machine& pc, FlatAddress address, uint16_t value, uint32_t count) {
    Fill(pc, address, value, count, 2);
}

void FlatFillDwords(pc::Machine& pc, FlatAddress address, uint32_t value, uint32_t count) {
    Fill(pc, address, value, count, 4);
}

void FlatGatherRows(pc::Machine& pc, FlatAddress source, FlatAddress destination,
                    uint32_t rowLength, uint32_t rows, uint32_t pitch) {
    // With rowLength 8 and pitch 320, row 2 is read at source + 640 and written at destination +
    // 16.
    CopyRows(pc, source, destination, rowLength, rows, pitch, rowLength);
}

void FlatScatterRows(pc::Machine& pc, FlatAddress source, FlatAddress destination,
                     uint32_t rowLength, uint32_t rows, uint32_t pitch) {
    CopyRows(pc, source, destination, rowLength, rows, rowLength, pitch);
}

void FlatCopyRows(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t rowLength,
                  uint32_t rows, uint32_t pitch) {
    CopyRows(pc, source, destination, rowLength, rows, pitch, pitch);
}

}  // namespace voxar::machine

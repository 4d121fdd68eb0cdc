#pragma once
// Operations on 32-bit linear addresses (FlatAddress): the song, its patterns and its instruments
// in extended memory are reached only through these. On the real machine they run with a data
// segment register holding 0 and 32-bit offsets, which works once flat real mode has raised the
// segment limits to 4 GB; before that, an offset above FFFFh is a segment-limit fault, reported
// here as kSegmentLimit with nothing done (reads give 0).
//
// Copies run upward element by element like REP MOVS: a destination inside the source range
// repeats the leading bytes (not an overlap-safe move). Counts are in elements. Addresses advance
// modulo 2^32. A range outside physical memory is one kMemoryOutOfRange fault and does nothing.
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

using FlatAddress = uint32_t;

uint16_t FlatReadByte(pc::Machine& pc, FlatAddress address);  // zero-extended
uint16_t FlatReadWord(pc::Machine& pc, FlatAddress address);
uint32_t FlatReadDword(pc::Machine& pc, FlatAddress address);
void FlatWriteByte(pc::Machine& pc, FlatAddress address, uint16_t value);  // the low 8 bits
void FlatWriteWord(pc::Machine& pc, FlatAddress address, uint16_t value);
void FlatWriteDword(pc::Machine& pc, FlatAddress address,
                    uint32_t value);  // least significant first

void FlatCopyBytes(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t count);
void FlatCopyWords(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t count);
void FlatCopyDwords(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t count);

void FlatFillBytes(pc::Machine& pc, FlatAddress address, uint16_t value, uint32_t count);
void FlatFillWords(pc::Machine& pc, FlatAddress address, uint16_t value, uint32_t count);
void FlatFillDwords(pc::Machine& pc, FlatAddress address, uint32_t value, uint32_t count);

// Rectangles of bytes: rows times rowLength bytes. rows = 0 is refused (kRowCountZero).
// Gather packs a rectangle out of a wider area: the source advances by pitch per row, the
// destination by rowLength.
void FlatGatherRows(pc::Machine& pc, FlatAddress source, FlatAddress destination,
                    uint32_t rowLength, uint32_t rows, uint32_t pitch);
// Scatter unpacks into a wider area: the source advances by rowLength, the destination by pitch.
void FlatScatterRows(pc::Machine& pc, FlatAddress source, FlatAddress destination,
                     uint32_t rowLength, uint32_t rows, uint32_t pitch);
// Both advance by pitch.
void FlatCopyRows(pc::Machine& pc, FlatAddress source, FlatAddress destination, uint32_t rowLength,
                  uint32_t rows, uint32_t pitch);

}  // namespace voxar::machine

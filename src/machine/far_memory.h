#pragma once
// Operations on segment:offset addresses in the first megabyte (conventional memory, the screen
// at A000h, the picture and transfer buffers). Offsets are 16-bit and wrap inside their 64 KB
// segment element by element, as SI and DI do in real mode; counts are 16-bit and in elements.
// Copies run upward element by element like REP MOVS (a destination inside the source range
// repeats the leading bytes).
#include <cstdint>

#include "pc/machine.h"

namespace voxar::machine {

uint16_t FarReadByte(pc::Machine& pc, uint16_t segment, uint16_t offset);  // zero-extended
uint16_t FarReadWord(pc::Machine& pc, uint16_t segment, uint16_t offset);
uint32_t FarReadDword(pc::Machine& pc, uint16_t segment, uint16_t offset);
void FarWriteByte(pc::Machine& pc, uint16_t segment, uint16_t offset,
                  uint16_t value);  // low 8 bits
void FarWriteWord(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t value);
void FarWriteDword(pc::Machine& pc, uint16_t segment, uint16_t offset, uint32_t value);

void FarCopyBytes(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                  uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count);
void FarCopyWords(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                  uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count);
// With count 16000 this saves or restores a whole 320x200 screen.
void FarCopyDwords(pc::Machine& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                   uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count);

void FarFillBytes(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t value,
                  uint16_t count);
void FarFillWords(pc::Machine& pc, uint16_t segment, uint16_t offset, uint16_t value,
                  uint16_t count);
void FarFillDwords(pc::Machine& pc, uint16_t segment, uint16_t offset, uint32_t value,
                   uint16_t count);

}  // namespace voxar::machine

#pragma once
// Operations on segment:offset addresses in the first megabyte (conventional memory, the screen
// at A000h, the picture and transfer buffers). Offsets are 16-bit and wrap inside their 64 KB
// segment element by element, as SI and DI do in real mode; counts are 16-bit and in elements.
// Copies run upward element by element like REP MOVS (a destination inside the source range
// repeats the leading bytes).
#include <cstdint>

#include "pc/pc.h"

namespace voxar::machine {

uint16_t FarReadByte(pc::Pc& pc, uint16_t segment, uint16_t offset);  // zero-extended
uint16_t FarReadWord(pc::Pc& pc, uint16_t segment, uint16_t offset);
uint32_t FarReadDword(pc::Pc& pc, uint16_t segment, uint16_t offset);
void FarWriteByte(pc::Pc& pc, uint16_t segment, uint16_t offset, uint16_t value);  // low 8 bits
void FarWriteWord(pc::Pc& pc, uint16_t segment, uint16_t offset, uint16_t value);
void FarWriteDword(pc::Pc& pc, uint16_t segment, uint16_t offset, uint32_t value);

void FarCopyBytes(pc::Pc& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                  uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count);
void FarCopyWords(pc::Pc& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                  uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count);
// With count 16000 this saves or restores a whole 320x200 screen.
void FarCopyDwords(pc::Pc& pc, uint16_t sourceSegment, uint16_t sourceOffset,
                   uint16_t destinationSegment, uint16_t destinationOffset, uint16_t count);

void FarFillBytes(pc::Pc& pc, uint16_t segment, uint16_t offset, uint16_t value, uint16_t count);
void FarFillWords(pc::Pc& pc, uint16_t segment, uint16_t offset, uint16_t value, uint16_t count);
void FarFillDwords(pc::Pc& pc, uint16_t segment, uint16_t offset, uint32_t value, uint16_t count);

}  // namespace voxar::machine

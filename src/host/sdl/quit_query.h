#pragma once
// Whether ending the program now would lose work, asked of the program itself through interrupt
// 23h (the DOS break handler's vector): a program that cares points it at a routine that answers
// the host's question. The host calls that routine directly, outside the program's time.
//   in:  AX = 5651h ("VQ", the host asks)
//   out: AX = 0 nothing would be lost, 1 a song is in memory
// The machine's default handler is a bare IRET, which leaves AX as it was: such a program has
// nothing to lose.
#include <cstdint>

#include "pc/pc.h"

namespace voxar::host::sdl {

inline constexpr uint8_t kQuitQueryVector = 0x23;
inline constexpr uint16_t kQuitQuery = 0x5651;
inline constexpr uint16_t kAnswerNothingToLose = 0;
inline constexpr uint16_t kAnswerSongPresent = 1;

bool ProgramHasSong(pc::Pc& pc);

}  // namespace voxar::host::sdl

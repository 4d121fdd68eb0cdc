#pragma once
// Lets the host follow the song (a render that ends after the song's loops, a VGM file's loop
// point): while the player plays, interrupt 23h points at a routine that answers the host's query
//   in:  AX = 5650h ("VP")
//   out: AX = play position, BX = play row,
//        BP = how often the first row at the restart position has played (wraps at 65536),
//        CX = how many of those the order walk came back to it (a wrap, F00 or a jump),
//        DX:SI = PIT ticks since the timer interrupt that played that row last began
//                (FFFFFFFFh at most),
//        ES:DI = the song's 20-byte name in the song buffer
// Any other call of the vector leaves the registers alone, as the default handler does.
#include "pc/machine.h"
#include "player/player.h"

namespace voxar::fmplay {

inline constexpr uint8_t kHostQueryVector = 0x23;
inline constexpr uint16_t kPlayPositionQuery = 0x5650;

// The hook answers for as long as this object lives; then vector 23h gets back what it held.
class InstalledPlayPositionHook {
  public:
    InstalledPlayPositionHook(pc::Machine& machine, const player::Player& engine,
                              pc::FarPointer song_name);
    ~InstalledPlayPositionHook();
    InstalledPlayPositionHook(const InstalledPlayPositionHook&) = delete;
    InstalledPlayPositionHook& operator=(const InstalledPlayPositionHook&) = delete;

  private:
    pc::Cpu& cpu_;
    pc::FarPointer previous_;
};

}  // namespace voxar::fmplay

#pragma once
// Where the standalone player is in its song, asked of the program itself through interrupt 23h:
// while it plays, the player points the vector at a routine that answers the host's query. The
// host calls that routine directly, outside the program's time.
//   in:  AX = 5650h ("VP", the host asks)
//   out: AX = play position, BX = play row,
//        BP = how often the first row at the restart position has played (wraps at 65536),
//        CX = how many of those the order walk came back to it (a wrap, F00 or a jump),
//        DX:SI = PIT ticks since the timer interrupt that played that row last began,
//        ES:DI = the song's 20-byte name
// The machine's default handler is a bare IRET, which leaves AX as it was: no answer.
#include <cstdint>
#include <optional>
#include <string>

#include "pc/pc.h"

namespace voxar::host {

inline constexpr uint8_t kPlayPositionVector = 0x23;
inline constexpr uint16_t kPlayPositionQuery = 0x5650;
inline constexpr uint32_t kSongNameBytes = 20;

struct PlayPosition {
    uint8_t position = 0, row = 0;
    uint16_t restart_entries = 0, restart_returns = 0;
    pc::Tick last_entry_tick = 0;  // meaningful once restart_entries is above 0
    std::string song_name;         // its bytes up to a NUL, trailing blanks cut
};

// Nothing while the program does not answer (not yet playing, or another program).
std::optional<PlayPosition> AskPlayPosition(pc::Pc& pc);

}  // namespace voxar::host

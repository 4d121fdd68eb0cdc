/*
 * Calls the routine behind the query vector with the query in AX and unpacks the registers and the
 * name it leaves in memory.
 */
#include "host/play_position_query.h"

#include <algorithm>

namespace voxar::host {

std::optional<PlayPosition> AskPlayPosition(pc::Pc& pc) {
    pc::Registers regs;
    regs.ax = kPlayPositionQuery;
    pc.call_routine(pc.cpu().vector(kPlayPositionVector), regs);
    // A position is a byte: an AX still holding the query was not answered.
    if (regs.ax == kPlayPositionQuery) return std::nullopt;
    PlayPosition answer;
    answer.position = static_cast<uint8_t>(regs.ax);
    answer.row = static_cast<uint8_t>(regs.bx);
    answer.restart_returns = regs.cx;
    answer.restart_entries = regs.bp;
    // DX is the high word: DX = 1 and SI = 2 make 65538 ticks.
    const pc::Tick since = static_cast<pc::Tick>(regs.dx) << 16 | regs.si;
    // Capped at the current time, as a larger count would wrap the unsigned subtraction; the
    // result is then 0.
    answer.last_entry_tick = pc.now() - std::min(since, pc.now());
    const pc::Memory& memory = pc.memory();
    const uint32_t at = pc::FarPointer{regs.es, regs.di}.linear();
    for (uint32_t i = 0; i < kSongNameBytes; ++i) {
        const auto byte = static_cast<char>(memory.read8(at + i));
        if (byte == '\0') break;
        answer.song_name.push_back(byte);
    }
    // Only blanks at the end go; those inside the name stay.
    while (!answer.song_name.empty() && answer.song_name.back() == ' ')
        answer.song_name.pop_back();
    return answer;
}

}  // namespace voxar::host

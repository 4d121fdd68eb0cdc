#pragma once
// The engine over a song just loaded: started as the play screens start it (the device, the
// start position, the song's length, restart and divisor from the state), then 10 000 player
// ticks called one after another without the timer between them, then stopped. A hostile song
// plays or stays silent; it never reads outside its block (the song memory's bounds are the
// block) nor makes the machine fault.
#include <cstdint>

#include "player/player.h"
#include "song/flat_song_memory.h"
#include "state/app_state.h"

namespace voxar::fuzz {

inline constexpr int kPlayedTicks = 10000;

inline void PlayTicks(pc::Machine& pc, state::AppState& state) {
    if (state.TrackCount < 1 || state.SongLength < 1 || state.OutputDevice < 1) return;
    const song::FlatSongMemory song(pc, state.Memory);
    player::Player engine(pc.cpu(), song);
    const uint32_t patterns = state.Memory.PatternAreaAddress;
    const uint32_t address = state.Memory.SongAddress;
    const auto start = static_cast<uint16_t>(state.CurrentPosition);
    const auto tracks = static_cast<uint16_t>(state.TrackCount);
    const auto last = static_cast<uint16_t>(state.SongLength - 1);
    const auto restart = static_cast<uint16_t>(state.RestartPosition);
    const bool speaker = state.OutputDevice == 1;
    if (speaker)
        engine.StartSpeakerPlayer(patterns, address, start, tracks, last, restart,
                                  state.TimerDivisor);
    else
        engine.StartFmPlayer(patterns, address, start, tracks, last, restart, state.TimerDivisor,
                             state.OutputDevice >= 4 ? 1 : 0);
    for (int tick = 0; tick < kPlayedTicks; ++tick)
        engine.PlayerTick();
    if (speaker)
        engine.StopSpeakerPlayer();
    else
        engine.StopFmPlayer();
}

}  // namespace voxar::fuzz

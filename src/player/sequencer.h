#pragma once
// The sequencer both players are built on: the start's state reset, the row step with its
// effect commands, the order-list walk and the per-tick pitch update. It works on the engine's
// PlayerState and reads the song through SongMemory; each device comes in through Output.
#include <cstdint>

#include "player/output.h"
#include "player/player_state.h"
#include "player/song_memory.h"

namespace voxar::player {

// The start's arguments, in the order the players take them. Positions and T are 8-bit.
struct StartArguments {
    uint32_t PatternArea = 0;
    uint32_t SongAddress = 0;
    uint8_t StartPosition = 0;
    uint8_t TrackCount = 0;
    uint8_t LastPosition = 0;
    uint8_t RestartPosition = 0;
    uint16_t TimerDivisor = 0;
};

// The order list follows the 20-byte song name.
inline constexpr uint32_t kOrderListOffset = 20;

class Sequencer {
  public:
    Sequencer(PlayerState& state, const SongMemory& song) : state_(state), song_(song) {}

    // Start steps 1 and 2: stores the arguments and resets the position and the first `slots`
    // channel slots (9 for FM, 1 for the speaker); every NoteFlag is cleared.
    void Reset(const StartArguments& arguments, uint8_t slots);
    // Start step 3: the channels driven, the cells skipped per row, the first row's address.
    void SetChannelCount(uint8_t channels);

    // PlayerTick steps 2 to 4: a row when TickCounter is 0, the tick count, the pitch update.
    void Tick(Output& output);

  private:
    void PlayRow(Output& output);
    void PlayCell(Output& output, uint8_t channel, uint32_t cell);
    void StartNote(Output& output, uint8_t channel, uint8_t note);
    void ApplyEffect(Output& output, uint8_t channel, uint8_t command, uint8_t xy);
    void UpdatePitch(Output& output, uint8_t channel);
    void EnterPattern();
    uint32_t ReadCell();

    PlayerState& state_;
    const SongMemory& song_;
};

}  // namespace voxar::player

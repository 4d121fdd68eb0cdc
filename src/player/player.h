#pragma once
// The playback engine: one sequencer with two outputs, the FM player (OPL2 at 388h/389h, up to
// nine channels) and the PC-speaker player (PIT channel 2, the song's first track). A started
// player runs entirely in PlayerTick, which replaces the timer interrupt (vector 08h) until the
// stop; the main program meanwhile asks for the position, the row and the note flags.
//
// The engine owns its PlayerState. It reaches the machine only through the CPU interface and the
// song only through SongMemory; both must outlive it. It installs PlayerTick behind a far
// pointer of its own when it is made, so it stays where it was made (no copy, no move).
#include <cstdint>

#include "pc/cpu.h"
#include "player/fm_output.h"
#include "player/player_state.h"
#include "player/sequencer.h"
#include "player/song_memory.h"
#include "player/speaker_output.h"

namespace voxar::player {

// Where the two programs' players differ.
struct PlayerOptions {
    uint8_t TicksPerRowAtStart = 7;        // `fmplay`: 4
    bool ReprogramTimerEveryTick = false;  // `fmplay`: PIT channel 0 again at every tick's start
};

class Player {
  public:
    Player(pc::Cpu& cpu, const SongMemory& song, PlayerOptions options = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Arguments in the players' order; positions and T are used as 8-bit values. Addresses are
    // song addresses as SongMemory understands them. A delay mode whose low byte is 1 makes
    // every synthesizer write without waits (and sets NoDelay for the editors' writes too).
    void StartFmPlayer(uint32_t patternArea, uint32_t songAddress, uint16_t startPosition,
                       uint16_t trackCount, uint16_t lastPosition, uint16_t restartPosition,
                       uint16_t timerDivisor, uint16_t delayMode);
    // Restores the timer, then keys off every channel (8 down to 0) and mutes its carrier.
    void StopFmPlayer();
    void StartSpeakerPlayer(uint32_t patternArea, uint32_t songAddress, uint16_t startPosition,
                            uint16_t trackCount, uint16_t lastPosition, uint16_t restartPosition,
                            uint16_t timerDivisor);
    // Restores the timer and switches the speaker off.
    void StopSpeakerPlayer();

    // Answer at any time, also while no player runs: the last values.
    uint16_t QueryPlayPosition() const { return state_.PlayPosition; }
    uint16_t QueryPlayRow() const { return state_.PlayRow; }
    // How often the first row at the restart position has played since the start, how many of
    // those were returns of the walk to it, and the tick at which the timer interrupt that played
    // it last began.
    uint16_t QueryRestartEntries() const { return state_.RestartEntries; }
    uint16_t QueryRestartReturns() const { return state_.RestartReturns; }
    pc::Tick LastRestartEntryTick() const { return state_.RestartEntryTick; }
    // The slot's NoteFlag (FFh after a note start), which is then cleared. Slots 9..17 (and
    // beyond) always give 0.
    uint16_t TakeNoteFlag(uint16_t slot);

    // The synthesizer writes of the editors' previews, with the waits of the last FM start.
    void OplWaitAfterIndex();
    void OplWaitAfterData();
    void OplWriteRegister(uint8_t reg, uint8_t value);

    // The timer interrupt handler; vector 08h points at it while a player runs.
    void PlayerTick();

    const PlayerState& state() const { return state_; }
    pc::FarPointer tick_routine() const { return tick_routine_; }

  private:
    uint16_t HookTimer(Device device);
    void UnhookTimer();
    Output& output();

    pc::Cpu& cpu_;
    PlayerOptions options_;
    PlayerState state_;
    Sequencer sequencer_;
    FmOutput fm_;
    SpeakerOutput speaker_;
    pc::FarPointer tick_routine_;
};

}  // namespace voxar::player

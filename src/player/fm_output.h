#pragma once
// The FM player's device side: nine two-operator channels of the OPL2. Track t of a row plays on
// channel ChannelCount - 1 - t; an instrument byte programs the channel's operators from the
// instrument's sound parameters; pitches reach A0h/B0h only when they can have changed.
#include <cstdint>

#include "pc/cpu.h"
#include "player/output.h"
#include "player/player_state.h"
#include "player/song_memory.h"

namespace voxar::player {

// KeyFlags: the key-on bit of B0h in the high byte, "write A0h/B0h at the next tick" in the low.
inline constexpr uint16_t kKeyOn = 0x2000;
inline constexpr uint16_t kKeyOnAndWrite = 0x2001;

class FmOutput final : public Output {
  public:
    FmOutput(pc::Cpu& cpu, PlayerState& state, const SongMemory& song)
        : cpu_(cpu), state_(state), song_(song) {}

    // The start's reset: every key off (channel 8 first), rhythm mode off with the deepest
    // tremolo and vibrato, waveform select on, timers and note select cleared.
    void ResetChip();
    // The stop's silence, channel 8 down to 0: key off, carrier at full attenuation.
    void SilenceChip();

    uint8_t ChannelOfTrack(uint8_t track) const override;
    const PlayerNoteTable& NoteTable() const override;
    void NoteStarted(uint8_t channel) override;
    void InstrumentByte(uint8_t channel, uint8_t instrument) override;
    void PitchMovedOnce(uint8_t channel) override;
    void CarrierLevel(uint8_t channel, uint8_t level) override;
    void StopChannelSound(uint8_t channel) override;
    uint16_t OutputValue(const ChannelSlot& slot) const override;
    void SendPitch(uint8_t channel, uint16_t value) override;

  private:
    void Write(uint8_t reg, uint8_t value);
    uint8_t ReadParameter(uint32_t address) const;

    pc::Cpu& cpu_;
    PlayerState& state_;
    const SongMemory& song_;
};

}  // namespace voxar::player

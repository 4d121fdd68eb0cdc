#pragma once
// The PC-speaker player's device side: one square-wave voice, the song's first track. PIT
// channel 2 makes the tone (1 193 182 Hz / divisor) and bits 0-1 of port 61h (channel 2's gate
// and the speaker data enable) let it reach the cone.
#include <cstdint>

#include "pc/cpu.h"
#include "player/output.h"
#include "player/player_state.h"

namespace voxar::player {

class SpeakerOutput final : public Output {
  public:
    explicit SpeakerOutput(pc::Cpu& cpu) : cpu_(cpu) {}

    // Port 61h bits 0-1 cleared: no gate, no speaker.
    void SpeakerOff();

    uint8_t ChannelOfTrack(uint8_t track) const override { return track; }
    const PlayerNoteTable& NoteTable() const override;
    void NoteStarted(uint8_t channel) override;
    void InstrumentByte(uint8_t, uint8_t) override {}  // the speaker has one sound
    void PitchMovedOnce(uint8_t) override {}           // the divisor is written every tick anyway
    void CarrierLevel(uint8_t, uint8_t) override {}
    void StopChannelSound(uint8_t channel) override;
    uint16_t OutputValue(const ChannelSlot& slot) const override;
    void SendPitch(uint8_t channel, uint16_t value) override;

  private:
    pc::Cpu& cpu_;
};

}  // namespace voxar::player

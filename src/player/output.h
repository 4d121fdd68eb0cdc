#pragma once
// What a device adds to the sequencer: where a track sounds, what a note byte means, and how
// pitches, instruments and the few device-specific effects reach the hardware.
#include <cstdint>

#include "player/note_tables.h"
#include "player/player_state.h"

namespace voxar::player {

class Output {
  public:
    virtual ~Output() = default;

    // The channel (and note-flag slot) that track t of a row plays on, t < ChannelCount.
    virtual uint8_t ChannelOfTrack(uint8_t track) const = 0;
    // Raw pitch by note byte - 1.
    virtual const PlayerNoteTable& NoteTable() const = 0;
    // After the sequencer's own note-start steps on the channel.
    virtual void NoteStarted(uint8_t channel) = 0;
    // Every cell's instrument byte, 0 included, after its note and before its effect.
    virtual void InstrumentByte(uint8_t channel, uint8_t instrument) = 0;
    // After 3XY or 4XY moved Pitch once.
    virtual void PitchMovedOnce(uint8_t channel) = 0;
    // 5XY.
    virtual void CarrierLevel(uint8_t channel, uint8_t level) = 0;
    // F02: the channel's sound stops until its next note.
    virtual void StopChannelSound(uint8_t channel) = 0;
    // The value a tick sends, from Pitch and ArpeggioOffset as they are before the tick's update.
    virtual uint16_t OutputValue(const ChannelSlot& slot) const = 0;
    // After the tick's arpeggio, slide and retrigger steps.
    virtual void SendPitch(uint8_t channel, uint16_t value) = 0;
};

}  // namespace voxar::player

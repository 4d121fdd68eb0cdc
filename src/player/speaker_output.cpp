#include "player/speaker_output.h"

namespace voxar::player {

namespace {
constexpr uint16_t kTimer2Port = 0x42;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kSpeakerPort = 0x61;
// Channel 2, low then high byte, mode 3 (square wave), binary.
constexpr uint8_t kTimer2SquareWave = 0xB6;
constexpr uint8_t kGateAndSpeaker = 0x03;
}  // namespace

void SpeakerOutput::SpeakerOff() {
    const uint8_t value = cpu_.in(kSpeakerPort);
    cpu_.out(kSpeakerPort, static_cast<uint8_t>(value & ~kGateAndSpeaker));
}

const PlayerNoteTable& SpeakerOutput::NoteTable() const {
    return SpeakerPlayerNoteTable;
}

// The control word restarts channel 2; the divisor follows in this tick's pitch update.
void SpeakerOutput::NoteStarted(uint8_t) {
    cpu_.out(kTimerControlPort, kTimer2SquareWave);
    const uint8_t value = cpu_.in(kSpeakerPort);
    cpu_.out(kSpeakerPort, static_cast<uint8_t>(value | kGateAndSpeaker));
}

void SpeakerOutput::StopChannelSound(uint8_t) {
    SpeakerOff();
}

uint16_t SpeakerOutput::OutputValue(const ChannelSlot& slot) const {
    return static_cast<uint16_t>(slot.Pitch + slot.ArpeggioOffset);
}

// Every tick, sounding or not, so the tone is right the moment a note switches the speaker on.
// A new divisor takes effect at the channel's next reload.
void SpeakerOutput::SendPitch(uint8_t, uint16_t value) {
    cpu_.out(kTimer2Port, static_cast<uint8_t>(value));
    cpu_.out(kTimer2Port, static_cast<uint8_t>(value >> 8));
}

}  // namespace voxar::player

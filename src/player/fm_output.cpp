#include "player/fm_output.h"

#include <array>

#include "player/opl_writes.h"
#include "player/sequencer.h"

namespace voxar::player {

namespace {

// Operator (slot) register offsets of channels 0..8: the modulator m; the carrier is m + 3.
constexpr std::array<uint8_t, kChannelSlots> kModulatorOffset = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                                 0x0A, 0x10, 0x11, 0x12};
constexpr uint8_t kCarrier = 3;

// Register bases.
constexpr uint8_t kRegTest = 0x01;
constexpr uint8_t kRegTimerControl = 0x04;
constexpr uint8_t kRegNoteSelect = 0x08;
constexpr uint8_t kRegMultiplier = 0x20;  // tremolo, vibrato, sustain, KSR, multiplier
constexpr uint8_t kRegLevel = 0x40;       // key-scale level, attenuation
constexpr uint8_t kRegAttackDecay = 0x60;
constexpr uint8_t kRegSustainRelease = 0x80;
constexpr uint8_t kRegFNumberLow = 0xA0;
constexpr uint8_t kRegKeyBlock = 0xB0;  // key on, block, F-number bits 8-9
constexpr uint8_t kRegRhythm = 0xBD;
constexpr uint8_t kRegConnection = 0xC0;  // feedback, connection
constexpr uint8_t kRegWaveform = 0xE0;

// Bit 5 of register 01h lets the E0h-F5h waveform registers through; with it clear the chip
// plays every operator as a sine whatever the instrument says.
constexpr uint8_t kWaveformSelectEnable = 0x20;
// Tremolo depth 4.8 dB and vibrato depth 14 cents, rhythm mode off.
constexpr uint8_t kDeepTremoloAndVibrato = 0xC0;
constexpr uint8_t kFullAttenuation = 0xFF;
constexpr uint8_t kKeyOff = 0x00;

constexpr uint32_t kSoundParametersOffset = 296;  // from the song address, instrument 1
constexpr uint32_t kInstrumentRecordBytes = 64;
constexpr uint8_t kFmInstrumentKind = 2;

// The F-number is bits 0-9 of the raw pitch; the block sits above it.
constexpr uint16_t kFNumberMask = 0x03FF;

uint8_t Reg(uint8_t base, uint8_t offset) {
    return static_cast<uint8_t>(base + offset);
}

}  // namespace

void FmOutput::Write(uint8_t reg, uint8_t value) {
    OplWriteRegister(cpu_, state_.NoDelay, reg, value);
}

void FmOutput::ResetChip() {
    for (uint8_t c = kChannelSlots; c-- > 0;)
        Write(Reg(kRegKeyBlock, c), kKeyOff);
    Write(kRegRhythm, kDeepTremoloAndVibrato);
    Write(kRegTest, kWaveformSelectEnable);
    Write(kRegTimerControl, 0x00);
    Write(kRegNoteSelect, 0x00);
}

void FmOutput::SilenceChip() {
    for (uint8_t c = kChannelSlots; c-- > 0;) {
        Write(Reg(kRegKeyBlock, c), kKeyOff);
        Write(Reg(kRegLevel, kModulatorOffset[c] + kCarrier), kFullAttenuation);
    }
}

uint8_t FmOutput::ChannelOfTrack(uint8_t track) const {
    return static_cast<uint8_t>(state_.ChannelCount - 1 - track);
}

const PlayerNoteTable& FmOutput::NoteTable() const {
    return FmPlayerNoteTable;
}

void FmOutput::NoteStarted(uint8_t channel) {
    state_.Channels[channel].KeyFlags = kKeyOnAndWrite;
    Write(Reg(kRegKeyBlock, channel), kKeyOff);  // so that the note attacks again
}

uint8_t FmOutput::ReadParameter(uint32_t address) const {
    return song_.holds(address, 1) ? song_.read8(address) : 0;
}

// Bytes 1-6 and 7-12 of the sound parameters are the modulator's and the carrier's values in
// the order 20h, 40h, 60h, 80h, C0h, E0h; the channel's C0h value comes from the first group.
void FmOutput::InstrumentByte(uint8_t channel, uint8_t instrument) {
    if (instrument == 0) return;
    const uint32_t at = state_.OrderList - kOrderListOffset + kSoundParametersOffset +
                        kInstrumentRecordBytes * (instrument - 1u);
    if (ReadParameter(at) != kFmInstrumentKind) return;  // plays with the channel's last one
    const uint8_t m = kModulatorOffset[channel];
    const uint8_t carrier = static_cast<uint8_t>(m + kCarrier);
    auto parameter = [&](uint32_t byte) { return ReadParameter(at + byte); };
    Write(Reg(kRegMultiplier, m), parameter(1));
    Write(Reg(kRegMultiplier, carrier), parameter(7));
    Write(Reg(kRegLevel, m), parameter(2));
    Write(Reg(kRegLevel, carrier), parameter(8));
    Write(Reg(kRegAttackDecay, m), parameter(3));
    Write(Reg(kRegAttackDecay, carrier), parameter(9));
    Write(Reg(kRegSustainRelease, m), parameter(4));
    Write(Reg(kRegSustainRelease, carrier), parameter(10));
    Write(Reg(kRegConnection, channel), parameter(5));
    Write(Reg(kRegWaveform, m), parameter(6));
    Write(Reg(kRegWaveform, carrier), parameter(12));
}

void FmOutput::PitchMovedOnce(uint8_t channel) {
    ChannelSlot& slot = state_.Channels[channel];
    slot.KeyFlags = static_cast<uint16_t>((slot.KeyFlags & 0xFF00) | 0x0001);
}

void FmOutput::CarrierLevel(uint8_t channel, uint8_t level) {
    Write(Reg(kRegLevel, kModulatorOffset[channel] + kCarrier), level);
}

void FmOutput::StopChannelSound(uint8_t channel) {
    ChannelSlot& slot = state_.Channels[channel];
    slot.KeyFlags = static_cast<uint16_t>(slot.KeyFlags & 0x00FF);  // rewrites stay keyed off
    Write(Reg(kRegKeyBlock, channel), kKeyOff);
}

// The arpeggio wraps inside the F-number and never changes the block; the slide, added to the
// whole word, carries into the block and beyond.
uint16_t FmOutput::OutputValue(const ChannelSlot& slot) const {
    const auto moved = static_cast<uint16_t>(slot.Pitch + slot.ArpeggioOffset);
    return static_cast<uint16_t>((moved & kFNumberMask) | (slot.Pitch & ~kFNumberMask));
}

// Only when the pitch can have changed: a pending write, an arpeggio, a slide or a retrigger.
void FmOutput::SendPitch(uint8_t channel, uint16_t value) {
    ChannelSlot& slot = state_.Channels[channel];
    const bool changed = (slot.KeyFlags & 0x00FF) != 0 || (slot.ArpeggioOffset & 0x00FF) != 0 ||
                         slot.SlideStep != 0 || slot.RetriggerPeriod != 0;
    if (!changed) return;
    Write(Reg(kRegFNumberLow, channel), static_cast<uint8_t>(value));
    Write(Reg(kRegKeyBlock, channel), static_cast<uint8_t>((value >> 8) | (slot.KeyFlags >> 8)));
    slot.KeyFlags = static_cast<uint16_t>(slot.KeyFlags & 0xFF00);
}

}  // namespace voxar::player

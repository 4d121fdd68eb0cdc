#include "player/sequencer.h"

namespace voxar::player {

namespace {

// A note's raw pitch before any note: a harmless low value for both devices.
constexpr uint16_t kRestingPitch = 0x000F;
constexpr uint8_t kNoteStarted = 0xFF;
constexpr uint8_t kLastRow = kRowsPerPattern - 1;

enum Effect : uint8_t {
    kArpeggio = 0x0,
    kSlideDown = 0x1,  // SlideStep = -XY: a lower raw value
    kSlideUp = 0x2,
    kPitchUpOnce = 0x3,
    kPitchDownOnce = 0x4,
    kCarrierLevel = 0x5,
    kRetrigger = 0xA,
    kSpeed = 0xB,
    kGotoPosition = 0xC,
    kPatternControl = 0xF,
};

// F00, F01, F02.
constexpr uint8_t kToRestart = 0x00;
constexpr uint8_t kToNextPosition = 0x01;
constexpr uint8_t kStopSound = 0x02;

}  // namespace

void Sequencer::Reset(const StartArguments& arguments, uint8_t slots) {
    state_.PatternArea = arguments.PatternArea;
    state_.OrderList = arguments.SongAddress + kOrderListOffset;
    state_.PlayPosition = arguments.StartPosition;
    state_.TrackCount = arguments.TrackCount;
    state_.LastPosition = arguments.LastPosition;
    state_.RestartPosition = arguments.RestartPosition;
    state_.TimerDivisor = arguments.TimerDivisor;

    state_.TickCounter = 0;
    state_.PlayRow = 0;
    state_.EntryPending = false;
    state_.ReturnPending = false;
    state_.RestartEntries = 0;
    state_.RestartReturns = 0;
    for (ChannelSlot& slot : state_.Channels)
        slot.NoteFlag = 0;
    for (uint8_t c = 0; c < slots && c < kChannelSlots; ++c) {
        ChannelSlot& slot = state_.Channels[c];
        slot.Pitch = slot.BasePitch = kRestingPitch;
        slot.ArpeggioOffset = 0;
        slot.RetriggerPeriod = 0;
        slot.RetriggerCounter = 0;
        // SlideStep keeps its value until the channel's next note.
    }
}

void Sequencer::SetChannelCount(uint8_t channels) {
    state_.ChannelCount = channels;
    // 32-bit, wrapping: a speaker start with T = 0 steps back over the one cell it read.
    state_.RowSkip = kCellBytes * (static_cast<uint32_t>(state_.TrackCount) - channels);
    EnterPattern();
}

// RowPointer = pattern area + order[PlayPosition] x T x 256. A pattern that does not lie wholly
// inside the song block (an order entry at or beyond the patterns the block has room for) plays
// as empty rows instead of reading beyond the block.
void Sequencer::EnterPattern() {
    const uint32_t entry = state_.OrderList + state_.PlayPosition;
    const uint8_t pattern = song_.holds(entry, 1) ? song_.read8(entry) : 0;
    const uint32_t size = static_cast<uint32_t>(state_.TrackCount) * kRowsPerPattern * kCellBytes;
    state_.RowPointer = state_.PatternArea + pattern * size;
    state_.PatternInBlock = song_.holds(state_.RowPointer, size);
    state_.PatternPosition = state_.PlayPosition;
    if (state_.PlayPosition == state_.RestartPosition) state_.EntryPending = true;
}

uint32_t Sequencer::ReadCell() {
    const uint32_t at = state_.RowPointer;
    state_.RowPointer += kCellBytes;
    if (!state_.PatternInBlock || !song_.holds(at, kCellBytes)) return 0;
    return song_.read32(at);
}

void Sequencer::Tick(Output& output) {
    if (state_.TickCounter == 0) PlayRow(output);
    // TicksPerRow 0 and 1 both read a row on every tick.
    state_.TickCounter = static_cast<uint8_t>(state_.TickCounter + 1);
    if (state_.TickCounter >= state_.TicksPerRow) state_.TickCounter = 0;
    // Channels from the highest down, as the row step meets them track by track.
    for (uint8_t c = state_.ChannelCount; c-- > 0;)
        UpdatePitch(output, c);
}

void Sequencer::PlayRow(Output& output) {
    if (state_.EntryPending) {
        state_.EntryPending = false;
        state_.RestartEntries = static_cast<uint16_t>(state_.RestartEntries + 1);
        state_.RestartEntryTick = state_.TickStarted;
    }
    if (state_.ReturnPending) {
        state_.ReturnPending = false;
        state_.RestartReturns = static_cast<uint16_t>(state_.RestartReturns + 1);
    }
    for (uint8_t t = 0; t < state_.ChannelCount; ++t)
        PlayCell(output, output.ChannelOfTrack(t), ReadCell());
    // The tracks beyond the driven channels are not read, their effects included.
    state_.RowPointer += state_.RowSkip;

    state_.PlayRow = static_cast<uint8_t>(state_.PlayRow + 1);
    if (state_.PlayRow < kRowsPerPattern) return;
    state_.PlayRow = 0;
    state_.PlayPosition = static_cast<uint8_t>(state_.PlayPosition + 1);
    if (state_.PlayPosition > state_.LastPosition) state_.PlayPosition = state_.RestartPosition;
    // Position 255 to 0 is a wrap too: the comparison is not 8-bit.
    const bool stepped_on = state_.PlayPosition == state_.PatternPosition + 1;
    if (state_.PlayPosition == state_.RestartPosition && !stepped_on) state_.ReturnPending = true;
    EnterPattern();
}

void Sequencer::PlayCell(Output& output, uint8_t channel, uint32_t cell) {
    const auto note = static_cast<uint8_t>(cell);
    const auto instrument = static_cast<uint8_t>(cell >> 8);
    const auto command = static_cast<uint8_t>((cell >> 16) & 0x0F);  // high 4 bits ignored
    const auto xy = static_cast<uint8_t>(cell >> 24);
    if (note != 0) StartNote(output, channel, note);
    output.InstrumentByte(channel, instrument);
    ApplyEffect(output, channel, command, xy);
}

void Sequencer::StartNote(Output& output, uint8_t channel, uint8_t note) {
    ChannelSlot& slot = state_.Channels[channel];
    slot.NoteFlag = kNoteStarted;
    slot.ArpeggioOffset = 0;
    slot.SlideStep = 0;
    slot.RetriggerPeriod = 0;  // RetriggerCounter keeps counting
    slot.Pitch = slot.BasePitch = output.NoteTable()[note - 1];
    output.NoteStarted(channel);
}

void Sequencer::ApplyEffect(Output& output, uint8_t channel, uint8_t command, uint8_t xy) {
    ChannelSlot& slot = state_.Channels[channel];
    switch (command) {
        case kArpeggio:
            if (xy != 0) slot.ArpeggioOffset = xy;  // 000 keeps an arpeggio running
            break;
        case kSlideDown:
            slot.SlideStep = static_cast<int16_t>(-xy);
            break;
        case kSlideUp:
            slot.SlideStep = xy;
            break;
        case kPitchUpOnce:
            slot.Pitch = static_cast<uint16_t>(slot.Pitch + xy);
            output.PitchMovedOnce(channel);
            break;
        case kPitchDownOnce:
            slot.Pitch = static_cast<uint16_t>(slot.Pitch - xy);
            output.PitchMovedOnce(channel);
            break;
        case kCarrierLevel:
            output.CarrierLevel(channel, xy);
            break;
        case kRetrigger:
            slot.RetriggerPeriod = xy;
            slot.RetriggerCounter = 0;
            break;
        case kSpeed:
            // Already governs the row that carries it: the counter is compared after the row.
            state_.TicksPerRow = xy;
            break;
        case kGotoPosition:
            // The row ends the pattern; the walk then goes on at XY (or the restart position).
            state_.PlayPosition = static_cast<uint8_t>(xy - 1);
            state_.PlayRow = kLastRow;
            break;
        case kPatternControl:
            if (xy == kToRestart) {
                state_.PlayPosition = static_cast<uint8_t>(state_.RestartPosition - 1);
                state_.PlayRow = kLastRow;
            } else if (xy == kToNextPosition) {
                state_.PlayRow = kLastRow;
            } else if (xy == kStopSound) {
                output.StopChannelSound(channel);
            }
            break;
        default:  // 6 to 9, D and E do nothing
            break;
    }
}

void Sequencer::UpdatePitch(Output& output, uint8_t channel) {
    ChannelSlot& slot = state_.Channels[channel];
    const uint16_t value = output.OutputValue(slot);
    slot.ArpeggioOffset = static_cast<int16_t>(-slot.ArpeggioOffset);
    slot.Pitch = static_cast<uint16_t>(slot.Pitch + slot.SlideStep);
    slot.RetriggerCounter = static_cast<uint8_t>(slot.RetriggerCounter + 1);
    // Without effect A the period is 0, so the wrap of the counter every 256 ticks snaps the
    // pitch back too.
    if (slot.RetriggerCounter == slot.RetriggerPeriod) {
        slot.RetriggerCounter = 0;
        slot.Pitch = slot.BasePitch;
    }
    output.SendPitch(channel, value);
}

}  // namespace voxar::player

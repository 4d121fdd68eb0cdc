#pragma once
// The engine's own state, one record shared by both players: the sequencer's position, the
// song's layout as the start was given it, the timer, and the nine channel slots.
#include <array>
#include <cstdint>

#include "pc/registers.h"
#include "pc/timing.h"

namespace voxar::player {

inline constexpr uint8_t kChannelSlots = 9;
inline constexpr uint8_t kRowsPerPattern = 64;
inline constexpr uint32_t kCellBytes = 4;

// Which player owns the timer interrupt.
enum class Device : uint8_t { kNone, kFm, kSpeaker };

struct ChannelSlot {
    uint8_t NoteFlag = 0;        // FFh when a note starts; cleared by TakeNoteFlag
    uint16_t Pitch = 0;          // raw device value: speaker divisor, or FM block and F-number
    uint16_t BasePitch = 0;      // raw pitch of the last note started
    int16_t ArpeggioOffset = 0;  // added to the output pitch, negated after every tick
    int16_t SlideStep = 0;       // added to Pitch after every tick
    uint8_t RetriggerPeriod = 0;
    uint8_t RetriggerCounter = 0;  // counts ticks, wrapping at 256
    // FM only: the high byte is ORed into every B0h value (20h = key on); a non-zero low byte
    // asks for A0h/B0h at the next tick update.
    uint16_t KeyFlags = 0;
};

struct PlayerState {
    uint8_t TicksPerRow = 7;  // not reset by a start; changed only by effect B
    uint8_t TickCounter = 0;  // a row is read when it is 0
    uint8_t PlayRow = 0;
    uint8_t PlayPosition = 0;
    uint8_t LastPosition = 0;
    uint8_t RestartPosition = 0;
    // For the host: the position whose pattern is playing (PlayPosition already names the next
    // one after a jump), how often the first row at RestartPosition has played since the start
    // (entries), and how many of those came back to it (returns: after a wrap, F00 or a jump, not
    // the step from the position before it). Both are counted as that row plays.
    uint8_t PatternPosition = 0;
    bool EntryPending = false;
    bool ReturnPending = false;
    uint16_t RestartEntries = 0;
    uint16_t RestartReturns = 0;
    // The tick the running timer interrupt began at, and that of the last entry's. Set as the
    // count moves, since the host may ask while the interrupt is still running.
    pc::Tick TickStarted = 0;
    pc::Tick RestartEntryTick = 0;
    uint8_t TrackCount = 0;    // T: cells per row in the pattern data
    uint8_t ChannelCount = 0;  // channels driven
    uint32_t PatternArea = 0;  // song address of pattern 0
    uint32_t OrderList = 0;    // song address + 20
    uint32_t RowPointer = 0;   // song address of the next cell to read
    uint32_t RowSkip = 0;      // 4 x (T - ChannelCount): cells of tracks that are not played
    // Whether the pattern at PlayPosition lies wholly inside the song block; one that does not
    // plays as empty rows.
    bool PatternInBlock = false;
    uint16_t TimerDivisor = 0;  // as given; see ProgrammedTimerDivisor for what the PIT gets
    pc::FarPointer SavedTimerVector;
    Device Running = Device::kNone;
    uint8_t NoDelay = 0;  // 1: no waits after synthesizer register writes
    std::array<ChannelSlot, kChannelSlots> Channels{};
};

}  // namespace voxar::player

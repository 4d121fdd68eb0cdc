#include "player/player.h"

#include "player/opl_writes.h"
#include "player/timer_hook.h"

namespace voxar::player {

namespace {

StartArguments MakeArguments(uint32_t patternArea, uint32_t songAddress, uint16_t startPosition,
                             uint16_t trackCount, uint16_t lastPosition, uint16_t restartPosition,
                             uint16_t timerDivisor) {
    return {patternArea,
            songAddress,
            static_cast<uint8_t>(startPosition),
            static_cast<uint8_t>(trackCount),
            static_cast<uint8_t>(lastPosition),
            static_cast<uint8_t>(restartPosition),
            timerDivisor};
}

// What the timer runs at when no player runs: the BIOS's full count, 65536 (18.2 Hz).
constexpr uint16_t kBiosTimerDivisor = 0;
constexpr uint16_t kKeyOnWithoutWrite = kKeyOn;

}  // namespace

Player::Player(pc::Cpu& cpu, const SongMemory& song, PlayerOptions options)
    : cpu_(cpu),
      options_(options),
      sequencer_(state_, song),
      fm_(cpu, state_, song),
      speaker_(cpu),
      tick_routine_(cpu.install_routine([this](pc::Registers&) { PlayerTick(); })) {
    state_.TicksPerRow = options.TicksPerRowAtStart;
}

// A player still running when the engine goes (the machine unwinding the program) leaves the
// timer vector as it found it; nothing here touches a port.
Player::~Player() {
    if (state_.Running != Device::kNone) cpu_.set_vector(kTimerVector, state_.SavedTimerVector);
}

Output& Player::output() {
    if (state_.Running == Device::kSpeaker) return speaker_;
    return fm_;
}

void Player::StartFmPlayer(uint32_t patternArea, uint32_t songAddress, uint16_t startPosition,
                           uint16_t trackCount, uint16_t lastPosition, uint16_t restartPosition,
                           uint16_t timerDivisor, uint16_t delayMode) {
    const StartArguments arguments =
        MakeArguments(patternArea, songAddress, startPosition, trackCount, lastPosition,
                      restartPosition, timerDivisor);
    sequencer_.Reset(arguments, kChannelSlots);
    state_.NoDelay = static_cast<uint8_t>(delayMode);
    for (ChannelSlot& slot : state_.Channels)
        slot.KeyFlags = kKeyOnWithoutWrite;
    sequencer_.SetChannelCount(arguments.TrackCount <= kChannelSlots ? arguments.TrackCount
                                                                     : kChannelSlots);
    fm_.ResetChip();
    cpu_.restore_flags(HookTimer(Device::kFm));
}

void Player::StopFmPlayer() {
    cpu_.cli();
    const uint8_t mask = MaskAllInterruptLines(cpu_);
    UnhookTimer();
    fm_.SilenceChip();
    RestoreInterruptMask(cpu_, mask);
    cpu_.sti();
}

void Player::StartSpeakerPlayer(uint32_t patternArea, uint32_t songAddress, uint16_t startPosition,
                                uint16_t trackCount, uint16_t lastPosition,
                                uint16_t restartPosition, uint16_t timerDivisor) {
    const StartArguments arguments =
        MakeArguments(patternArea, songAddress, startPosition, trackCount, lastPosition,
                      restartPosition, timerDivisor);
    sequencer_.Reset(arguments, 1);
    sequencer_.SetChannelCount(1);
    const uint16_t flags = HookTimer(Device::kSpeaker);
    speaker_.SpeakerOff();
    // Interrupts come back only now: a tick that the timer's new start requests at once cannot
    // start a note that this speaker-off would then cut.
    cpu_.restore_flags(flags);
}

void Player::StopSpeakerPlayer() {
    cpu_.cli();
    const uint8_t mask = MaskAllInterruptLines(cpu_);
    UnhookTimer();
    speaker_.SpeakerOff();
    RestoreInterruptMask(cpu_, mask);
    cpu_.sti();
}

// With interrupts disabled and every line masked: vector 08h to PlayerTick, then the tick rate.
// Interrupts stay disabled; the flags found are returned for the caller to restore. The vector
// found is kept only by a start from rest, so a start while a player runs (which the play
// screens never do) cannot make the stop "restore" PlayerTick itself.
uint16_t Player::HookTimer(Device device) {
    const uint16_t flags = cpu_.flags();
    cpu_.cli();
    const uint8_t mask = MaskAllInterruptLines(cpu_);
    if (state_.Running == Device::kNone) state_.SavedTimerVector = cpu_.vector(kTimerVector);
    state_.Running = device;
    cpu_.set_vector(kTimerVector, tick_routine_);
    ProgramTimer0(cpu_, state_.TimerDivisor);
    RestoreInterruptMask(cpu_, mask);
    return flags;
}

// Called with interrupts disabled and the lines masked. A stop without a running player leaves
// the vector alone: it has nothing saved to put back.
void Player::UnhookTimer() {
    if (state_.Running != Device::kNone) cpu_.set_vector(kTimerVector, state_.SavedTimerVector);
    state_.Running = Device::kNone;
    ProgramTimer0(cpu_, kBiosTimerDivisor);
}

void Player::PlayerTick() {
    state_.TickStarted = cpu_.now();
    cpu_.cli();
    if (options_.ReprogramTimerEveryTick) ProgramTimer0(cpu_, state_.TimerDivisor);
    const uint8_t mask = MaskAllInterruptLines(cpu_);
    if (state_.Running != Device::kNone) sequencer_.Tick(output());
    AcknowledgeInterrupt(cpu_);
    RestoreInterruptMask(cpu_, mask);
    // IRET restores the interrupt flag; the previous handler is not called while a player runs.
}

uint16_t Player::TakeNoteFlag(uint16_t slot) {
    if (slot >= kChannelSlots) return 0;
    const uint8_t flag = state_.Channels[slot].NoteFlag;
    state_.Channels[slot].NoteFlag = 0;
    return flag;
}

void Player::OplWaitAfterIndex() {
    player::OplWaitAfterIndex(cpu_, state_.NoDelay);
}
void Player::OplWaitAfterData() {
    player::OplWaitAfterData(cpu_, state_.NoDelay);
}
void Player::OplWriteRegister(uint8_t reg, uint8_t value) {
    player::OplWriteRegister(cpu_, state_.NoDelay, reg, value);
}

}  // namespace voxar::player

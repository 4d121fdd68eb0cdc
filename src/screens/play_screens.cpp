#include "screens/play_screens.h"

#include <algorithm>

#include "machine/far_memory.h"
#include "machine/retrace.h"
#include "screens/meters.h"
#include "screens/pattern_window.h"
#include "screens/status_panel.h"
#include "ui/keyboard.h"

namespace voxar::screens {

namespace {

// The FM player's channels; the speaker plays only the first track.
constexpr int kFmChannels = 9;
constexpr uint16_t kWaitAfterWrites = 0;  // ADL, SBL: the slow synthesizer of the early cards
constexpr uint16_t kNoWaits = 1;          // SBP, S16, GUS

// Arguments in the engine's order: pattern area, song, start, tracks, last position, restart,
// divisor (and for the FM player the delay mode).
void StartPlayer(state::AppState& state, player::Player& engine) {
    const uint32_t patterns = state.Memory.PatternAreaAddress;
    const uint32_t song = state.Memory.SongAddress;
    const auto start = static_cast<uint16_t>(state.CurrentPosition);
    const auto tracks = static_cast<uint16_t>(state.TrackCount);
    const auto last = static_cast<uint16_t>(state.SongLength - 1);
    const auto restart = static_cast<uint16_t>(state.RestartPosition);
    switch (state.OutputDevice) {
        case 1:
            engine.StartSpeakerPlayer(patterns, song, start, tracks, last, restart,
                                      state.TimerDivisor);
            break;
        case 2:
        case 3:
            engine.StartFmPlayer(patterns, song, start, tracks, last, restart, state.TimerDivisor,
                                 kWaitAfterWrites);
            break;
        case 4:
        case 5:
        case 6:
            engine.StartFmPlayer(patterns, song, start, tracks, last, restart, state.TimerDivisor,
                                 kNoWaits);
            break;
        default:
            break;  // no device: nothing plays
    }
}

void StopPlayer(const state::AppState& state, player::Player& engine) {
    if (state.OutputDevice == 1) engine.StopSpeakerPlayer();
    if (state.OutputDevice >= 2) engine.StopFmPlayer();
}

// The screen into the back buffer, where the pattern view composes its window.
void CopyScreenToBackBuffer(pc::Machine& pc, const state::AppState& state) {
    machine::FarCopyDwords(pc, state::segments::kScreen, 0, state.BackBufferSegment, 0, 16000);
}

// Bit 2 refreshes the pattern window around CurrentRow (which also sets CurrentPattern from the
// order list).
void RefreshPatternView(pc::Machine& pc, state::AppState& state) {
    DrawPatternView(pc, state);
}

// What a frame shows as DisplayFlags asks, once the position and the row are read: the pattern
// view, then the position and pattern numbers (the panel's own boxes and digits).
void ShowFrame(pc::Machine& pc, state::AppState& state) {
    if (state.DisplayFlags & kShowPatternView) RefreshPatternView(pc, state);
    if (state.DisplayFlags & kShowNumbers) {
        ShowPanelValue(pc, state, kPositionRow);
        ShowPanelValue(pc, state, kPatternRow);
    }
}

bool IsEscape(const std::string& key) {
    return key.size() == 1 && key[0] == ui::keys::kEscape;
}

void Finish(pc::Machine& pc, state::AppState& state, player::Player& engine) {
    StopPlayer(state, engine);
    MeterFadeOut(pc, state);  // every bar, also those that were not in use
}

}  // namespace

void PlaySong(pc::Machine& pc, state::AppState& state, player::Player& engine) {
    CopyScreenToBackBuffer(pc, state);
    StartPlayer(state, engine);
    const int bars = state.OutputDevice == 1 ? 1 : std::min<int>(state.TrackCount, kFmChannels);
    // Two retraces a pass: the numbers after the first, the meters after the second.
    do {
        machine::WaitRetraceEnd(pc);
        state.CurrentPosition = static_cast<int16_t>(engine.QueryPlayPosition());
        state.CurrentRow = static_cast<int16_t>(engine.QueryPlayRow());
        ShowFrame(pc, state);
        machine::WaitRetraceEnd(pc);
        if (state.DisplayFlags & kAnimateMeters) UpdateMeters(pc, state, engine, bars);
    } while (!IsEscape(ui::ReadKey(pc)));  // other keys are taken and ignored
    state.CurrentPosition = static_cast<int16_t>(engine.QueryPlayPosition());
    Finish(pc, state, engine);
}

void PlayPattern(pc::Machine& pc, state::AppState& state, player::Player& engine) {
    CopyScreenToBackBuffer(pc, state);
    StartPlayer(state, engine);
    const int bars = std::min<int>(state.TrackCount, kMeterBars);
    const auto moved = [&] {
        return engine.QueryPlayPosition() != static_cast<uint16_t>(state.CurrentPosition);
    };
    // Three retraces a pass. A move to another position (a jump, a break, the pattern's end)
    // starts the player again at CurrentPosition: the same pattern from its first row.
    for (;;) {
        if (machine::WaitRetraceStarts(pc, 2, moved)) {
            machine::WaitRetraceEnd(pc);
            // CurrentPosition keeps the start: a move seen here restarts like any other, rather
            // than making the next pattern the one that repeats.
            if (!moved()) {
                state.CurrentRow = static_cast<int16_t>(engine.QueryPlayRow());
                ShowFrame(pc, state);
                machine::WaitRetraceEnd(pc);
                if (state.DisplayFlags & kAnimateMeters) UpdateMeters(pc, state, engine, bars);
                if (!moved()) {
                    if (IsEscape(ui::ReadKey(pc))) break;
                    continue;
                }
            }
        }
        // A pattern that moves on within a pass (a break in its first row) would restart
        // before any pass reaches the keyboard: Escape is taken here too, so it always ends.
        if (IsEscape(ui::ReadKey(pc))) break;
        StopPlayer(state, engine);
        StartPlayer(state, engine);
    }
    Finish(pc, state, engine);
}

}  // namespace voxar::screens

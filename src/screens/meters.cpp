/*
 * Animates the meters by changing colours, not pixels: lighting a bar copies the saved ramp into
 * its sixteen entries, and a decay moves them down by one. CaptureMeterRamp must run before the
 * first MeterLight and before any meter changes, because its source, entries 16 to 31, is also bar
 * 1.
 */
#include "screens/meters.h"

#include <algorithm>

#include "machine/retrace.h"

namespace voxar::screens {

namespace {

constexpr int kBands = 16;
constexpr int kBackgroundEntry = 2;

void WriteEntry(pc::Machine& pc, const state::AppState& state, int entry) {
    pc.cpu().out(0x3C8, static_cast<uint8_t>(entry));
    for (int c = 0; c < 3; ++c)
        pc.cpu().out(0x3C9, state.PaletteShadow[entry * 3 + c]);
}

}  // namespace

void CaptureMeterRamp(state::AppState& state) {
    std::copy_n(state.PaletteShadow.begin() + 16 * 3, state.MeterRamp.size(),
                state.MeterRamp.begin());
}

void MeterLight(pc::Machine& pc, state::AppState& state, int bar) {
    for (int k = 0; k < kBands; ++k) {
        int entry = 16 * bar + k;
        std::copy_n(state.MeterRamp.begin() + k * 3, 3, state.PaletteShadow.begin() + entry * 3);
        WriteEntry(pc, state, entry);
    }
}

void MeterDecay(pc::Machine& pc, state::AppState& state, int bar) {
    auto& shadow = state.PaletteShadow;
    int first = 16 * bar;
    // The ranges overlap, and a forward copy is right because the target starts below the source:
    // for bar 1, entries 17 to 31 move to 16 to 30, which frees entry 31.
    std::copy(shadow.begin() + (first + 1) * 3, shadow.begin() + (first + kBands) * 3,
              shadow.begin() + first * 3);
    std::copy_n(shadow.begin() + kBackgroundEntry * 3, 3,
                shadow.begin() + (first + kBands - 1) * 3);
    for (int k = 0; k < kBands; ++k)
        WriteEntry(pc, state, first + k);
}

void UpdateMeters(pc::Machine& pc, state::AppState& state, player::Player& engine, int bars) {
    for (int bar = 1; bar <= bars; ++bar) {
        // Bars and slots run in opposite directions: with 9 bars, bar 1 shows slot 8 and bar 9
        // slot 0.
        if (engine.TakeNoteFlag(static_cast<uint16_t>(bars - bar)) != 0)
            MeterLight(pc, state, bar);
        else
            MeterDecay(pc, state, bar);
    }
}

void MeterFadeOut(pc::Machine& pc, state::AppState& state) {
    for (int step = 0; step < kBands; ++step) {
        machine::WaitRetraceEnd(pc);
        machine::WaitRetraceEnd(pc);
        for (int bar = 1; bar <= kMeterBars; ++bar)
            MeterDecay(pc, state, bar);
    }
}

}  // namespace voxar::screens

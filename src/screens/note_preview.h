#pragma once
// What the editors sound while no player runs: the pattern editor's note preview (the PC speaker
// for 11 frames, or channel 0 of the FM synthesizer with the current instrument) and the
// instrument editor's keyboard test, both written straight to the hardware.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::screens {

// One synthesizer register write: index to 388h, OplWaitAfterIndex, value to 389h,
// OplWaitAfterData, with the waits of the last FM start. The program's engine provides it.
using OplWrite = std::function<void(uint8_t reg, uint8_t value)>;

// The semitone (1..12) of a note key, letters in upper case: the home row as a piano keyboard,
// with Q/A and Z/W alike so that AZERTY and QWERTY keyboards give the same layout.
std::optional<uint8_t> NoteKeySemitone(char key);

// The preview tables' entry for a note byte; note bytes past a table read as 0 (no tone).
uint16_t PreviewEntry(std::span<const uint16_t, player::kPreviewTableSize> table, uint8_t note);

// PIT channel 2 as a square wave of the note's SpeakerNoteTable divisor, the speaker switched on
// after a retrace and off again 11 retraces later. An entry of 0 leaves the speaker off (a 0
// divisor would sound about 18 Hz); the 11 frames pass all the same.
void SpeakerPreview(pc::Machine& pc, const state::AppState& state, uint8_t note);

// Channel 0 (operators 0 and 3) programmed and keyed on: the chip's reset registers, then the
// instrument's parameters when `instrument` is above 0 (whatever its kind), then the note's
// FmNoteTable entry with the key-on bit. The note sounds until the next preview or the silence.
void FmPreview(pc::Machine& pc, const state::AppState& state, const OplWrite& write,
               uint16_t instrument, uint8_t note);

// Leaving the pattern editor: key off channel 0 (B0h), then its carrier at full attenuation.
void SilencePreview(const OplWrite& write);

}  // namespace voxar::screens

#pragma once
// The menu's file commands: each asks the file selector for a name and hands it to its file
// operation, then brings the main screen up to date with what the operation changed.
#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::shell {

// LOAD VXR (no song present): the song file replaces the empty song.
void LoadSongCommand(pc::Machine& pc, state::AppState& state);
// SAVE VXR (a song present).
void SaveSongCommand(pc::Machine& pc, state::AppState& state);
// LOAD SPL (a song present): "LOAD ALL SAMPLES ?"; OK takes every instrument of a song file,
// CANCEL the current instrument from a sample file.
void LoadSamplesCommand(pc::Machine& pc, state::AppState& state);
// SAVE SPL (a song present): the current instrument as a sample file.
void SaveSampleCommand(pc::Machine& pc, state::AppState& state);
// LOAD TRAC and SAVE TRAC (a song present): the track marked for copying, from or to a track file.
void LoadTrackCommand(pc::Machine& pc, state::AppState& state);
void SaveTrackCommand(pc::Machine& pc, state::AppState& state);
// LOAD MOD (no song present): an Amiga module becomes the song.
void ImportModuleCommand(pc::Machine& pc, state::AppState& state);

}  // namespace voxar::shell

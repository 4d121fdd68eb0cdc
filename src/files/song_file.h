#pragma once
// The song file (VXR): a 50-byte header, the song area up to the last instrument record in use,
// the patterns, and the trailer "[ZEPHYRINE]". Two kinds are read: the text-header kind, which
// starts "VOXARL NC " and is the one written, and the older binary-header kind ("VOXAR ").
//
// Failures go to StatusMessage only. A load never creates a file and changes nothing when the
// header is not one of ours (or is cut short); a body cut short loads with zeros where bytes were
// missing. A save goes to the disk in one create, write and close, which the emulated DOS turns
// into one replacement of the old file: on any failure the old file stays byte for byte.
#include <string_view>

#include "files/file_frame.h"
#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::files {

inline constexpr std::string_view kTextMagic = "VOXARL NC ";
inline constexpr std::string_view kBinaryMagic = "VOXAR ";

// Replaces the song with the file's; OutputDevice becomes the file's device (AdLib for the text
// kind). For use while no song is present.
void LoadSong(pc::Machine& pc, state::AppState& state, std::string_view name);

// Writes the song as a text-header file.
void SaveSong(pc::Machine& pc, state::AppState& state, std::string_view name);

// Takes SongName, the whole order list and instrument records 1..n of a text-header file;
// the patterns and the other song variables stay.
void LoadSongInstruments(pc::Machine& pc, state::AppState& state, std::string_view name);

}  // namespace voxar::files

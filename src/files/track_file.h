#pragma once
// The track file (TRK): the 64 cells of one track of one pattern, row by row, behind the header
// "VOXR", 45 blanks, 1Ah, and before the trailer. It does not say which song, pattern or track it
// came from: both operations work on the track in TrackClipboard (pattern x 256 + track).
#include <string_view>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::files {

inline constexpr std::string_view kTrackMagic = "VOXR";

// The marked track as a track file, saved in one piece (save_file.h). A pattern past NUM PATT is
// saved as it stands (its cells read through the song model's guard).
void SaveTrackFile(pc::Machine& pc, state::AppState& state, std::string_view name);
// The file's cells over the marked track. Only the first six header bytes are checked ("VOXR" and
// two blanks). A file that ends before its cells do, or a marked track that lies in no pattern of
// the song, changes nothing.
void LoadTrackFile(pc::Machine& pc, state::AppState& state, std::string_view name);

}  // namespace voxar::files

#pragma once
// The demo's notation: one token per row, as the pattern editor shows a track.
//   .        nothing on this row (whatever the cell holds stays)
//   A-4 C#5  a note: name, then the octave (the synthesizer's block) as one digit
//   A-4@3    the note with instrument 3 (without @ the track's instrument is used)
//   :5XY     an effect command and its parameter, three hexadecimal digits, alone (.:200 or
//            :200) or behind a note (A-4:090)
//   ^        the channel's sound stopped: effect F02
#include <cstdint>
#include <string_view>

#include "tools/demosong/song_image.h"

namespace voxar::demosong {

// The note byte of "C-4", "G#3"; throws on anything else.
uint8_t NoteByte(std::string_view name);

// Writes the tokens of `rows` into one track from `first_row` on; every note gets `instrument`
// unless it names its own. Throws when a token is not understood or the rows run past the end.
void Write(Pattern& pattern, int track, int first_row, std::string_view rows, uint8_t instrument);

}  // namespace voxar::demosong

#pragma once
// What the demo derives from its lead: bends between two notes, the echo three rows later, the
// harmony a third below.
#include "tools/demosong/song_image.h"

namespace voxar::demosong {

// A slide from the note at `row` to `to`, over `rows` rows: the step is set at `row` and stopped
// at row + rows, and the retrigger counter set back to 0 (A00) on the row before.
void Bend(Pattern& p, int track, int row, const char* from, const char* to, int rows);
// The lead track copied onto the echo track three rows later (a dotted eighth), from the
// previous pattern's last rows on, with the echo's instrument.
void Echo(Pattern& p, const Pattern* previous);
// The lead a diatonic third below in A minor on the echo track.
void Harmony(Pattern& p);

}  // namespace voxar::demosong

#pragma once
// A slide is the pitch moving by its step at every tick; the player also returns the pitch to the
// note's own whenever a channel's 8-bit retrigger counter comes round to its period, and with
// period 0 (no effect A) that happens every 256 ticks, counted from the start of play and not
// reset by notes. Where that falls inside a sliding note the bend jumps back audibly: effect A00
// (period 0, counter 0) before the slide prevents it. This walks the song tick by tick, as the
// sequencer does, through the order list twice (the second time round after the restart) and
// names every such place.
#include <string>
#include <vector>

#include "tools/demosong/song_image.h"

namespace voxar::demosong {

// "position P row R track T" for each slide the counter would interrupt; empty when none.
// `ticks_per_row` is the speed before the song's first effect B.
std::vector<std::string> InterruptedSlides(const Song& song, int ticks_per_row);

// The song's length in ticks from the start of play to the first return to the restart.
long SongTicks(const Song& song, int ticks_per_row);

}  // namespace voxar::demosong

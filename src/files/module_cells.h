#pragma once
// What a 31-instrument Amiga module says, in the song's terms: the track count its signature
// gives, and each 4-byte module cell as a song cell (the period as a note byte, the sample as the
// instrument, the effect mapped onto the song's effect commands).
#include <cstdint>
#include <string_view>

#include "song/song_model.h"

namespace voxar::files {

// The tracks of the four signature bytes, tested in this order, a later match replacing an
// earlier one: "M.K." 4; "..CH" the decimal value of the first two characters; ".CHN" of the
// first; "FLT." of the fourth. 0: not a module.
uint32_t ModuleTrackCount(std::string_view signature);

// The decimal value of a text: leading blanks skipped, up to the first character that is not a
// digit; no digit gives 0.
uint32_t DecimalValue(std::string_view text);

// The note byte of a period: 0 for period 0 or one found in no finetune's table; else the first
// match searching finetune 0..15, octave 0..3, semitone 0..11 gives (octave + 1) x 16 + semitone
// + 1.
uint8_t NoteOfPeriod(uint16_t period);

// The song's command and parameter for a module effect (0..F) and its parameter.
struct Effect {
    uint8_t command = 0, parameter = 0;
};
Effect ConvertEffect(uint8_t effect, uint8_t parameter);

// A module cell b0 b1 b2 b3: sample (b0 AND F0h) OR (b2 >> 4), period (b0 AND 0Fh) x 256 + b1,
// effect b2 AND 0Fh, parameter b3.
song::Cell ConvertModuleCell(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);

}  // namespace voxar::files

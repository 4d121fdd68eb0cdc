#include "tools/demosong/lead_lines.h"

#include <cmath>
#include <stdexcept>

#include "tools/demosong/fm_pitch.h"
#include "tools/demosong/instruments.h"
#include "tools/demosong/parts.h"
#include "tools/demosong/rows.h"

namespace voxar::demosong {

namespace {

// Cells of the lead that the echo and the harmony repeat: the note and its pitch effects.
Cell Repeated(const Cell& lead) {
    Cell cell = lead;
    if (cell.note != 0) cell.instrument = kEchoLead;
    if (cell.effect == 0x5 || cell.effect == 0xB) cell.effect = cell.param = 0;
    return cell;
}

// A diatonic third below in A minor (G sharp counts as G), for the harmony of the chorus.
uint8_t ThirdBelow(uint8_t note) {
    static constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11};  // C D E F G A B
    int octave = note >> 4, semitone = (note & 0x0F) - 1;
    if (semitone == 8) semitone = 7;
    int degree = 0;
    while (kScale[degree] != semitone)
        if (++degree == 7) throw std::invalid_argument("a note outside the scale");
    degree -= 2;
    if (degree < 0) {
        degree += 7;
        --octave;
    }
    return static_cast<uint8_t>(octave << 4 | (kScale[degree] + 1));
}

}  // namespace

// The pitch heard last is the one written at the tick before the stop, so the distance is
// covered in 7 x rows - 1 steps of the speed's 7 ticks.
void Bend(Pattern& p, int track, int row, const char* from, const char* to, int rows) {
    const int a = FmPitch(NoteByte(from)), b = FmPitch(NoteByte(to));
    // The target's F-number in the block of the note that slides (an octave doubles it).
    const double target = std::ldexp(b & 0x3FF, (b >> 10) - (a >> 10));
    if (target < 1 || target > 0x3FF) throw std::invalid_argument("a bend out of the block");
    const int steps = 7 * rows - 1;
    const double distance = target - (a & 0x3FF);
    const int step = static_cast<int>(std::lround(std::abs(distance) / steps));
    const uint8_t command = distance > 0 ? 0x2 : 0x1;  // on FM a larger F-number is a higher tone
    Cell& start = p.at(row, track);
    Cell& stop = p.at(row + rows, track);
    if (start.has_effect() || stop.has_effect())
        throw std::invalid_argument("a bend over an effect");
    start.effect = command;
    start.param = static_cast<uint8_t>(step);
    stop.effect = command;
    stop.param = 0;
    // The retrigger counter set back to 0 just before (A00), so that it cannot come round during
    // the bend (slide_check.h), here and in the echo that repeats this track.
    if (row > 0 && !p.at(row - 1, track).has_effect()) p.at(row - 1, track).effect = 0xA;
}

void Echo(Pattern& p, const Pattern* previous) {
    constexpr int kDelay = 3;
    for (int row = 0; row < kRows; ++row) {
        const Cell* lead = row >= kDelay         ? &p.at(row - kDelay, kLeadTrack)
                           : previous != nullptr ? &previous->at(kRows - kDelay + row, kLeadTrack)
                                                 : nullptr;
        if (lead != nullptr) p.at(row, kEchoTrack) = Repeated(*lead);
    }
}

void Harmony(Pattern& p) {
    for (int row = 0; row < kRows; ++row) {
        Cell cell = Repeated(p.at(row, kLeadTrack));
        if (cell.note != 0) cell.note = ThirdBelow(cell.note);
        if (cell.effect == 0x0) cell.param = 0;  // an octave trill belongs to its own note
        p.at(row, kEchoTrack) = cell;
    }
}

}  // namespace voxar::demosong

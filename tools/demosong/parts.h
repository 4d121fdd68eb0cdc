#pragma once
// The parts of the demo's backing, written a bar (16 rows) at a time into a pattern: the chords,
// the bass, the pad, the bell and the drums, each on its own track.
#include <string>
#include <vector>

#include "tools/demosong/song_image.h"

namespace voxar::demosong {

enum Track : int {
    kLeadTrack,
    kEchoTrack,
    kBellTrack,
    kPad1,
    kPad2,
    kPad3,
    kBassTrack,
    kDrums,
    kHats
};
constexpr int kTracks = 9;
constexpr int kBar = 16;  // rows

struct Chord {
    const char* low;  // bass root, and the root an octave up
    const char* high;
    const char* pad[3];
    const char* arp[4];  // bell notes, low to high
};
inline const Chord kAm = {"A-1", "A-2", {"A-3", "C-4", "E-4"}, {"A-4", "C-5", "E-5", "A-5"}};
inline const Chord kF = {"F-1", "F-2", {"A-3", "C-4", "F-4"}, {"F-4", "A-4", "C-5", "F-5"}};
inline const Chord kC = {"C-2", "C-3", {"G-3", "C-4", "E-4"}, {"G-4", "C-5", "E-5", "G-5"}};
inline const Chord kG = {"G-1", "G-2", {"G-3", "B-3", "D-4"}, {"G-4", "B-4", "D-5", "G-5"}};
inline const Chord kDm = {"D-2", "D-3", {"A-3", "D-4", "F-4"}, {"A-4", "D-5", "F-5", "A-5"}};
inline const Chord kE = {"E-1", "E-2", {"G#3", "B-3", "E-4"}, {"G#4", "B-4", "E-5", "G#5"}};
inline const Chord* const kVerse[4] = {&kAm, &kF, &kC, &kG};
inline const Chord* const kBridge[4] = {&kDm, &kG, &kC, &kE};

// The rows of one bar on one track, in the notation of rows.h (at most 16 tokens).
void Bar(Pattern& p, int track, int bar, const std::string& rows, uint8_t instrument);

// Shapes of a bar. Bass: L the root, H the root an octave up. Bell: 0..3 the chord's notes, low
// to high. Drums: K a kick (its pitch falling by 20h a tick), ~ the fall stopped, R the retrigger
// counter reset (A00) so that the falls are never cut short, S a snare. Hats: H a closed hat on
// the beat, h and g softer ones (their level set by 5XY), O an open hat.
inline const std::string kBassGroove = "L . . H . . L . L . H L . . H .";
inline const std::string kBassDrive = "L . L H . L . H L . L H . L H L";
inline const std::string kBassLong = "L . . . . . . . . . . . . . . .";
inline const std::string kArpRun = "0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 3";
inline const std::string kArpEighths = "0 . 1 . 2 . 3 . 2 . 1 . 2 . 3 .";
inline const std::string kArpSparse = "0 . . . 2 . . . 1 . . . 3 . . .";
inline const std::string kBeat = "K ~ R . S . . . K ~ K ~ S . . .";
inline const std::string kBeatGhost = "K ~ R . S . . K ~ . K ~ S . . D-4@7:518";
inline const std::string kBeatFill =
    "K ~ R . S . . . K ~ D-4@7:51C D-4@7:518 D-4@7:514 D-4@7:510 D-4@7:50A D-4@7:504";
inline const std::string kFloor = "K ~ R . K ~ . . K ~ . . K ~ . .";
inline const std::string kHalf = "K ~ R . . . . . K ~ . . . . . .";
inline const std::string kRoll =
    "D-4@7:528 . D-4@7:524 . D-4@7:520 . D-4@7:51C D-4@7:518 D-4@7:516 D-4@7:514 D-4@7:512 "
    "D-4@7:510 D-4@7:50C D-4@7:508 D-4@7:504 D-4@7:500";
inline const std::string kHatEighths = "H . h . H . h . H . h . H . h .";
inline const std::string kHatSixteenths = "H g h g H g h g H g h g H g O .";
inline const std::string kHatSoft = "h . g . h . g . h . g . h . g .";

void Bass(Pattern& p, int bar, const Chord& c, const std::string& shape);
// The chord on the three pad tracks; `effect` (":5XY") goes with each note.
void Pad(Pattern& p, int bar, const Chord& c, const std::string& effect = "");
// The pad's carrier level stepped on every second row of a bar (5XY: XY is the attenuation).
void PadLevels(Pattern& p, int bar, const std::vector<int>& levels);
void Bell(Pattern& p, int bar, const Chord& c, const std::string& shape);
// The bell trilling in octaves on the note a fifth below `fifth_above` (effect 0, parts.cpp).
void BellTrill(Pattern& p, int bar, const char* fifth_above);
void Drums(Pattern& p, int bar, const std::string& shape);
void Hats(Pattern& p, int bar, const std::string& shape);

}  // namespace voxar::demosong

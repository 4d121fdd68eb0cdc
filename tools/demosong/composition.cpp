#include "tools/demosong/composition.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/demosong/fm_pitch.h"
#include "tools/demosong/instruments.h"
#include "tools/demosong/rows.h"

// A minor at 150 beats a minute: effect B07 gives 7 ticks of 1/70 s to a row, four rows to a
// beat, so a pattern of 64 rows is four bars of 4/4 and lasts 6.4 s. Twelve positions:
//   0 intro: the pad swells in (effect 5 stepping the carrier level), bass, then hats
//   1 intro: bell arpeggios, bass groove, kick; a fill
//   2, 3 verse: the lead's two phrases over Am F C G, echoed three rows later on its own channel
//   4, 5 bridge: Dm G C E, the lead bending into notes (slides, effects 1 and 2)
//   6 breakdown: no drums; the bell's octave trills (effect 0, the arpeggio)
//   7 build: four to the floor, a rising lead and a snare roll that swells (effect 5)
//   8, 9 chorus: the verse phrases with a harmony a third below in place of the echo
//   10 bridge again, 11 outro: everything fades (effect 5) as the tempo slows (B08 to B0E)
namespace voxar::demosong {

namespace {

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
const Chord kAm = {"A-1", "A-2", {"A-3", "C-4", "E-4"}, {"A-4", "C-5", "E-5", "A-5"}};
const Chord kF = {"F-1", "F-2", {"A-3", "C-4", "F-4"}, {"F-4", "A-4", "C-5", "F-5"}};
const Chord kC = {"C-2", "C-3", {"G-3", "C-4", "E-4"}, {"G-4", "C-5", "E-5", "G-5"}};
const Chord kG = {"G-1", "G-2", {"G-3", "B-3", "D-4"}, {"G-4", "B-4", "D-5", "G-5"}};
const Chord kDm = {"D-2", "D-3", {"A-3", "D-4", "F-4"}, {"A-4", "D-5", "F-5", "A-5"}};
const Chord kE = {"E-1", "E-2", {"G#3", "B-3", "E-4"}, {"G#4", "B-4", "E-5", "G#5"}};
const Chord* const kVerse[4] = {&kAm, &kF, &kC, &kG};
const Chord* const kBridge[4] = {&kDm, &kG, &kC, &kE};

// Replaces each one-letter token of `shape` by its text.
std::string Expand(const std::string& shape, const std::vector<std::pair<char, std::string>>& map) {
    std::string out;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool alone =
            (i == 0 || shape[i - 1] == ' ') && (i + 1 == shape.size() || shape[i + 1] == ' ');
        bool replaced = false;
        if (alone)
            for (const auto& [letter, text] : map)
                if (shape[i] == letter) {
                    out += text;
                    replaced = true;
                }
        if (!replaced) out += shape[i];
    }
    return out;
}

void Bar(Pattern& p, int track, int bar, const std::string& rows, uint8_t instrument) {
    std::istringstream tokens(rows);
    int count = 0;
    for (std::string token; tokens >> token;)
        ++count;
    if (count > kBar) throw std::invalid_argument("a bar of more than 16 rows: " + rows);
    Write(p, track, bar * kBar, rows, instrument);
}

// ---- Bass ------------------------------------------------------------------------------------
// L the root, H the root an octave up.
const std::string kBassGroove = "L . . H . . L . L . H L . . H .";
const std::string kBassDrive = "L . L H . L . H L . L H . L H L";
const std::string kBassLong = "L . . . . . . . . . . . . . . .";

void Bass(Pattern& p, int bar, const Chord& c, const std::string& shape) {
    Bar(p, kBassTrack, bar, Expand(shape, {{'L', c.low}, {'H', c.high}}), kBass);
}

// ---- Pad -------------------------------------------------------------------------------------
void Pad(Pattern& p, int bar, const Chord& c, const std::string& effect = "") {
    for (int v = 0; v < 3; ++v)
        Bar(p, kPad1 + v, bar, std::string(c.pad[v]) + effect, kPad);
}
// The pad's carrier level stepped on every second row of a bar (5XY: XY is the attenuation).
void PadLevels(Pattern& p, int bar, const std::vector<int>& levels) {
    for (int v = 0; v < 3; ++v)
        for (size_t i = 0; i < levels.size(); ++i) {
            Cell& cell = p.at(bar * kBar + 2 * static_cast<int>(i) + 1, kPad1 + v);
            cell.effect = 0x5;
            cell.param = static_cast<uint8_t>(levels[i]);
        }
}

// ---- Bell ------------------------------------------------------------------------------------
// 0..3 the chord's notes, low to high.
const std::string kArpRun = "0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 3";
const std::string kArpEighths = "0 . 1 . 2 . 3 . 2 . 1 . 2 . 3 .";
const std::string kArpSparse = "0 . . . 2 . . . 1 . . . 3 . . .";

void Bell(Pattern& p, int bar, const Chord& c, const std::string& shape) {
    Bar(p, kBellTrack, bar,
        Expand(shape, {{'0', c.arp[0]}, {'1', c.arp[1]}, {'2', c.arp[2]}, {'3', c.arp[3]}}), kBell);
}
// The arpeggio effect alternates the pitch between F + XY and F - XY at every tick. A note a
// fifth above the wanted one, with XY = a third of its F-number, sounds the wanted note and its
// octave: F - F/3 is two thirds of F (the fifth below), F + F/3 twice that.
void BellTrill(Pattern& p, int bar, const char* fifth_above) {
    const uint16_t f = FmPitch(NoteByte(fifth_above)) & 0x3FF;
    char effect[8];
    std::snprintf(effect, sizeof effect, ":0%02X", (f + 1) / 3);
    const std::string x = std::string(fifth_above) + effect;
    Bar(p, kBellTrack, bar, x + " . . . " + x + " . . . " + x + " . . " + x + " . . " + x + " .",
        kBell);
}

// ---- Drums -----------------------------------------------------------------------------------
// K a kick (its pitch falling by 20h a tick), ~ the fall stopped, R the retrigger counter reset
// (A00) so that the falls are never cut short, S a snare.
const std::vector<std::pair<char, std::string>> kKit = {
    {'K', "C-3@6:120"}, {'~', ".:100"}, {'R', ".:A00"}, {'S', "D-4@7"}};
const std::string kBeat = "K ~ R . S . . . K ~ K ~ S . . .";
const std::string kBeatGhost = "K ~ R . S . . K ~ . K ~ S . . D-4@7:518";
const std::string kBeatFill =
    "K ~ R . S . . . K ~ D-4@7:51C D-4@7:518 D-4@7:514 D-4@7:510 D-4@7:50A D-4@7:504";
const std::string kFloor = "K ~ R . K ~ . . K ~ . . K ~ . .";
const std::string kHalf = "K ~ R . . . . . K ~ . . . . . .";
const std::string kRoll =
    "D-4@7:528 . D-4@7:524 . D-4@7:520 . D-4@7:51C D-4@7:518 D-4@7:516 D-4@7:514 D-4@7:512 "
    "D-4@7:510 D-4@7:50C D-4@7:508 D-4@7:504 D-4@7:500";

void Drums(Pattern& p, int bar, const std::string& shape) {
    Bar(p, kDrums, bar, Expand(shape, kKit), kKick);
}

// H a closed hat, accented on the beat (its level set by 5XY); O an open hat.
const std::vector<std::pair<char, std::string>> kHatKit = {
    {'H', "F-5@8:502"}, {'h', "F-5@8:50A"}, {'g', "F-5@8:512"}, {'O', "F-5@9:504"}};
const std::string kHatEighths = "H . h . H . h . H . h . H . h .";
const std::string kHatSixteenths = "H g h g H g h g H g h g H g O .";
const std::string kHatSoft = "h . g . h . g . h . g . h . g .";

void Hats(Pattern& p, int bar, const std::string& shape) {
    Bar(p, kHats, bar, Expand(shape, kHatKit), kClosedHat);
}

// ---- Lead ------------------------------------------------------------------------------------
using Phrase = std::vector<std::string>;  // four bars
const Phrase kVerseOne = {
    "A-4 . C-5 . E-5 . . . . . D-5 . C-5 . D-5 .",
    "C-5 . . . A-4 . . . F-5 . . . . . E-5 .",
    "E-5 . . . G-5 . . . E-5 . D-5 . C-5 . . .",
    "D-5 . . . . . . . B-4 . . . G-4 . . .",
};
const Phrase kVerseTwo = {
    "A-4 . C-5 . E-5 . . . G-5 . . . . . E-5 .",
    "F-5 . . . . . E-5 . C-5 . . . A-4 . . .",
    "G-4 . C-5 . E-5 . G-5 . C-6 . . . . . B-5 .",
    "A-5 . . . G-5 . . . D-5 . . . . . . ^",
};
const Phrase kBridgeOne = {
    "F-5 . . . E-5 . D-5 . A-4 . . . . . D-5 .", "G-5 . . . F-5 . D-5 . B-4 . . . . . D-5 .",
    "C-5 . E-5 . G-5 . . . C-6 . . . B-5 . G-5 .",
    "G#5 . . . . . . . B-5:0D8 . . . . . . .",  // the trill sounds E-5 and E-6
};
const Phrase kBridgeTwo = {
    "A-5 . . . F-5 . . . D-5 . F-5 . A-5 . . .",
    "B-5 . . . A-5 . G-5 . D-5 . . . G-5 . . .",
    "E-5 . . . G-5 . . . C-6 . . . E-6 . . .",
    "D-6 . . . B-5 . . . G#5 . . . E-5 . . .",
};

void Lead(Pattern& p, const Phrase& phrase) {
    for (int bar = 0; bar < 4; ++bar)
        Bar(p, kLeadTrack, bar, phrase[static_cast<size_t>(bar)], kLead);
}

// A slide from the note at `row` to `to`, over `rows` rows: the step is set at `row` and stopped
// at row + rows. The pitch heard last is the one written at the tick before the stop, so the
// distance is covered in 7 x rows - 1 steps of the speed's 7 ticks.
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

// Cells of the lead that the echo and the harmony repeat: the note and its pitch effects.
Cell Repeated(const Cell& lead) {
    Cell cell = lead;
    if (cell.note != 0) cell.instrument = kEchoLead;
    if (cell.effect == 0x5 || cell.effect == 0xB) cell.effect = cell.param = 0;
    return cell;
}

// The lead three rows later (a dotted eighth), from the previous pattern's last rows on.
void Echo(Pattern& p, const Pattern* previous) {
    constexpr int kDelay = 3;
    for (int row = 0; row < kRows; ++row) {
        const Cell* lead = row >= kDelay         ? &p.at(row - kDelay, kLeadTrack)
                           : previous != nullptr ? &previous->at(kRows - kDelay + row, kLeadTrack)
                                                 : nullptr;
        if (lead != nullptr) p.at(row, kEchoTrack) = Repeated(*lead);
    }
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

void Harmony(Pattern& p) {
    for (int row = 0; row < kRows; ++row) {
        Cell cell = Repeated(p.at(row, kLeadTrack));
        if (cell.note != 0) cell.note = ThirdBelow(cell.note);
        if (cell.effect == 0x0) cell.param = 0;  // an octave trill belongs to its own note
        p.at(row, kEchoTrack) = cell;
    }
}

// ---- The sections ----------------------------------------------------------------------------
void VerseBacking(Pattern& p, const Chord* const chords[4], bool last_fill) {
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = *chords[bar];
        Pad(p, bar, c);
        Bass(p, bar, c, bar == 3 ? kBassDrive : kBassGroove);
        Bell(p, bar, c, bar % 2 == 0 ? kArpRun : kArpEighths);
        Drums(p, bar, bar == 3 && last_fill ? kBeatFill : bar == 1 ? kBeatGhost : kBeat);
        Hats(p, bar, bar == 3 ? kHatSixteenths : kHatEighths);
    }
}

Pattern IntroSwell() {
    Pattern p(kTracks);
    Write(p, kHats, 0, ":B07", 0);
    for (int bar = 0; bar < 4; ++bar) {
        Pad(p, bar, *kVerse[bar], bar == 0 ? ":53A" : bar == 1 ? ":51A" : "");
        Bass(p, bar, *kVerse[bar], kBassLong);
    }
    PadLevels(p, 0, {0x34, 0x30, 0x2C, 0x28, 0x24, 0x20, 0x1C});
    PadLevels(p, 1, {0x18, 0x14, 0x12, 0x10, 0x0E, 0x0C, 0x0B});
    Bell(p, 2, kC, kArpSparse);
    Bell(p, 3, kG, kArpSparse);
    Hats(p, 2, kHatSoft);
    Hats(p, 3, kHatEighths);
    return p;
}

Pattern IntroGroove() {
    Pattern p(kTracks);
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = *kVerse[bar];
        Pad(p, bar, c);
        Bass(p, bar, c, kBassGroove);
        Bell(p, bar, c, kArpEighths);
        Drums(p, bar, bar == 3 ? kBeatFill : kHalf);
        Hats(p, bar, kHatEighths);
    }
    return p;
}

Pattern Verse(const Phrase& phrase, const Pattern& previous) {
    Pattern p(kTracks);
    VerseBacking(p, kVerse, true);
    Lead(p, phrase);
    if (&phrase == &kVerseTwo) {
        Bend(p, kLeadTrack, 9, "G-5", "A-5", 2);   // G bent up to A
        Bend(p, kLeadTrack, 60, "D-5", "A-4", 2);  // a fall before the rest
    }
    Echo(p, &previous);
    return p;
}

Pattern Chorus(const Phrase& phrase) {
    Pattern p(kTracks);
    VerseBacking(p, kVerse, true);
    Write(p, kHats, 0, "F-5@9:500", 0);  // the chorus comes in on a full open hat
    Lead(p, phrase);
    if (&phrase == &kVerseTwo) Bend(p, kLeadTrack, 9, "G-5", "A-5", 2);
    Harmony(p);
    return p;
}

Pattern BridgeSection(const Phrase& phrase, const Pattern& previous) {
    Pattern p(kTracks);
    VerseBacking(p, kBridge, &phrase == &kBridgeTwo);
    Lead(p, phrase);
    if (&phrase == &kBridgeOne) {
        Bend(p, kLeadTrack, 8, "A-4", "B-4", 1);  // into the B of the next bar, a step up
        Bend(p, kLeadTrack, 24, "B-4", "C-5", 2);
        Bend(p, kLeadTrack, 52, "G#5", "A-5", 2);  // the E chord's third, leaning on A
    } else {
        Bend(p, kLeadTrack, 12, "A-5", "B-5", 2);
        Bend(p, kLeadTrack, 60, "E-5", "C-5", 3);  // a fall into the breakdown
    }
    Echo(p, &previous);
    return p;
}

Pattern Breakdown(const Pattern& previous) {
    Pattern p(kTracks);
    const char* trills[4] = {"E-5", "C-5", "G-5", "D-5"};  // A, F, C and G in octaves
    for (int bar = 0; bar < 4; ++bar) {
        Pad(p, bar, *kVerse[bar]);
        Bass(p, bar, *kVerse[bar], kBassLong);
        BellTrill(p, bar, trills[bar]);
        Hats(p, bar, kHatSoft);
    }
    Write(p, kLeadTrack, 0, "^", 0);  // the bridge's last note ends
    Bar(p, kLeadTrack, 2, "E-5 . . . . . . . G-5 . . . . . . .", kLead);
    Bar(p, kLeadTrack, 3, "D-5 . . . . . . . . . . . B-4 . . .", kLead);
    Bend(p, kLeadTrack, 44, "G-5", "A-5", 3);
    Bend(p, kLeadTrack, 50, "D-5", "E-5", 4);
    Echo(p, &previous);
    return p;
}

Pattern Build(const Pattern& previous) {
    Pattern p(kTracks);
    Write(p, kLeadTrack, 4, "^", 0);  // the breakdown's last note rings into the first beat
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = *kVerse[bar];
        Pad(p, bar, c);
        Bass(p, bar, c, kBassDrive);
        Bell(p, bar, c, kArpRun);
        Drums(p, bar, bar == 3 ? kRoll : kFloor);
        Hats(p, bar, bar < 2 ? kHatEighths : kHatSixteenths);
    }
    // A riser: the lead climbs from A-4 by 3 a tick through the last bar.
    Bar(p, kLeadTrack, 2, ". . . . . . . . . . . . . . .:A00 A-4:203", kLead);
    Echo(p, &previous);
    return p;
}

Pattern Outro(const Pattern& previous) {
    Pattern p(kTracks);
    const Chord* chords[4] = {&kAm, &kF, &kG, &kAm};
    for (int bar = 0; bar < 3; ++bar) {
        const Chord& c = *chords[bar];
        Pad(p, bar, c);
        Bass(p, bar, c, kBassGroove);
        Bell(p, bar, c, kArpEighths);
        Drums(p, bar, kBeat);
        Hats(p, bar, kHatEighths);
    }
    Lead(p, {"E-5 . . . D-5 . C-5 . D-5 . . . E-5 . . .", "C-5 . . . . . A-4 . . . . . C-5 . . .",
             "B-4 . . . . . . . D-5 . . . . . B-4 .", "A-4 . . . . . . . . . . . . . . ."});
    // The last bar: one chord that slows (B) and fades (5XY), then the sound stops.
    Pad(p, 3, kAm);
    Bass(p, 3, kAm, kBassLong);
    Bell(p, 3, kAm, "0 . 1 . 2 . 3 . . . . . . . . .");
    Drums(p, 3, "K ~ R . . . . . . . . . . . . .");
    Write(p, kHats, 48, "F-5@9:504 . . . :B08 . . . :B09 . . . :B0A . :B0C :B0E", 0);
    for (int track : {kLeadTrack, kPad1, kPad2, kPad3, kBassTrack})
        Write(p, track, 52, ":510 . :514 . :518 . :51C . :520 . :526 ^", 0);
    Echo(p, &previous);
    return p;
}

}  // namespace

Song DemoSong() {
    Song song;
    song.name = "ZUZOVIZ";
    song.tracks = kTracks;
    song.instruments = DemoInstruments();
    song.patterns.push_back(IntroSwell());
    song.patterns.push_back(IntroGroove());
    song.patterns.push_back(Verse(kVerseOne, song.patterns.back()));
    song.patterns.push_back(Verse(kVerseTwo, song.patterns.back()));
    song.patterns.push_back(BridgeSection(kBridgeOne, song.patterns.back()));
    song.patterns.push_back(BridgeSection(kBridgeTwo, song.patterns.back()));
    song.patterns.push_back(Breakdown(song.patterns.back()));
    song.patterns.push_back(Build(song.patterns.back()));
    song.patterns.push_back(Chorus(kVerseOne));
    song.patterns.push_back(Chorus(kVerseTwo));
    song.patterns.push_back(BridgeSection(kBridgeOne, song.patterns.back()));
    song.patterns.push_back(Outro(song.patterns.back()));
    for (size_t i = 0; i < song.patterns.size(); ++i)
        song.order.push_back(static_cast<uint8_t>(i));
    song.restart = 0;
    return song;
}

}  // namespace voxar::demosong

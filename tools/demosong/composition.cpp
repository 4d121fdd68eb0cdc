#include "tools/demosong/composition.h"

#include <string>
#include <vector>

#include "tools/demosong/instruments.h"
#include "tools/demosong/lead_lines.h"
#include "tools/demosong/parts.h"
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

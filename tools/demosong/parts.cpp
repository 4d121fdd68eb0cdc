#include "tools/demosong/parts.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "tools/demosong/fm_pitch.h"
#include "tools/demosong/instruments.h"
#include "tools/demosong/rows.h"

namespace voxar::demosong {

namespace {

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

}  // namespace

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

void Bass(Pattern& p, int bar, const Chord& c, const std::string& shape) {
    Bar(p, kBassTrack, bar, Expand(shape, {{'L', c.low}, {'H', c.high}}), kBass);
}

// ---- Pad -------------------------------------------------------------------------------------
void Pad(Pattern& p, int bar, const Chord& c, const std::string& effect) {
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

void Drums(Pattern& p, int bar, const std::string& shape) {
    Bar(p, kDrums, bar, Expand(shape, kKit), kKick);
}

// H a closed hat, accented on the beat (its level set by 5XY); O an open hat.
const std::vector<std::pair<char, std::string>> kHatKit = {
    {'H', "F-5@8:502"}, {'h', "F-5@8:50A"}, {'g', "F-5@8:512"}, {'O', "F-5@9:504"}};

void Hats(Pattern& p, int bar, const std::string& shape) {
    Bar(p, kHats, bar, Expand(shape, kHatKit), kClosedHat);
}

}  // namespace voxar::demosong

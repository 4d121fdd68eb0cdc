#include "tools/demosong/instruments.h"

namespace voxar::demosong {

// Register bits, per operator: 20h = 80h tremolo, 40h vibrato, 20h sustained envelope (held while
// the key is on; without it the level falls on at the release rate), 10h key-scaled rates, low 4
// bits the frequency multiplier (0 = one half). 40h = attenuation, 0.75 dB a step. 60h = attack
// rate (high 4 bits) and decay rate, 80h = sustain level (3 dB a step) and release rate; each rate
// step halves the time. C0h = feedback of the modulator onto itself (bits 1-3; 7 turns the sine
// into noise) and the connection (0: the modulator bends the carrier's phase).
std::vector<Instrument> DemoInstruments() {
    return {
        // A singing lead: a fed-back modulator (a bright, saw-like spectrum) that settles a
        // little after the attack, and the chip's vibrato on the carrier.
        {"LEAD", "LEAD.SPL", {0x21, 0x1B, 0xF2, 0x24, 0}, {0x61, 0x00, 0xF2, 0x25, 0}, 0x0A},
        // The lead's echo and harmony: duller (less modulation) and 9 dB softer.
        {"ECHO LEAD",
         "ECHOLEAD.SPL",
         {0x21, 0x24, 0xF2, 0x24, 0},
         {0x21, 0x0E, 0xF2, 0x26, 0},
         0x08},
        // A struck tine: the modulator at seven times the pitch fades fast, the carrier rings
        // on and fades with it (no sustain): 6 dB down after a tenth of a second, 16 after 0.3 s.
        {"GLASS BELL", "BELL.SPL", {0x07, 0x1C, 0xF6, 0xF6, 0}, {0x01, 0x0A, 0xF5, 0xF5, 0}, 0x02},
        // A slow, shimmering pad: a third of a second to swell, tremolo on the modulator's
        // brightness, vibrato on the carrier.
        {"SOFT PAD", "PAD.SPL", {0xA1, 0x26, 0x42, 0x13, 0}, {0x61, 0x0A, 0x42, 0x14, 0}, 0x06},
        // A plucked bass: the modulator falls to a quieter sustain, so each note starts bright
        // and mellows.
        {"PLUCK BASS", "BASS.SPL", {0x21, 0x14, 0xF5, 0x48, 0}, {0x21, 0x04, 0xF4, 0x38, 0}, 0x08},
        // A drum: a nearly pure sine with a click, 9 dB down after 0.2 s and 27 after 0.6 s;
        // the song slides its pitch down (effect 1) as it sounds, from 130 Hz to 57 Hz.
        {"KICK DRUM", "KICK.SPL", {0x00, 0x18, 0xF9, 0xFF, 0}, {0x01, 0x00, 0xF5, 0xF6, 0}, 0x00},
        // Noise from a fully fed-back modulator on a short body.
        {"SNARE", "SNARE.SPL", {0x0F, 0x00, 0xF7, 0xF7, 0}, {0x02, 0x00, 0xF7, 0xF8, 0}, 0x0E},
        // High noise, gone in a few hundredths of a second.
        {"CLOSED HAT",
         "HATCLOSE.SPL",
         {0x0F, 0x00, 0xFA, 0xFA, 0},
         {0x0F, 0x06, 0xF9, 0xF9, 0},
         0x0E},
        // The same noise ringing longer.
        {"OPEN HAT", "HATOPEN.SPL", {0x0F, 0x00, 0xF6, 0xF6, 0}, {0x0F, 0x08, 0xF6, 0xF6, 0}, 0x0E},
    };
}

}  // namespace voxar::demosong

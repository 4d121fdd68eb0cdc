#pragma once
// The demo's FM instruments, numbered from 1 in the order returned.
#include <vector>

#include "tools/demosong/song_image.h"

namespace voxar::demosong {

enum InstrumentNumber : uint8_t {
    kLead = 1,
    kEchoLead,
    kBell,
    kPad,
    kBass,
    kKick,
    kSnare,
    kClosedHat,
    kOpenHat
};

std::vector<Instrument> DemoInstruments();

}  // namespace voxar::demosong

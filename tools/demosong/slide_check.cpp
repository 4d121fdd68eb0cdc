#include "tools/demosong/slide_check.h"

#include <algorithm>
#include <cstdint>

namespace voxar::demosong {

namespace {

constexpr int kChannels = 9;  // the FM player drives the first nine tracks

struct Voice {
    uint8_t counter = 0, period = 0;
    int slide = 0;
};

// Walks `passes` times through the order list (the restart after the first), calling `tick`
// with the voices after every tick's pitch step; returns the ticks walked.
template <typename OnTick>
long Walk(const Song& song, int ticks_per_row, int passes, OnTick tick) {
    std::vector<Voice> voices(kChannels);
    const int driven = std::min(song.tracks, kChannels);
    long ticks = 0;
    int speed = ticks_per_row;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t position = pass == 0 ? 0 : static_cast<size_t>(song.restart);
             position < song.order.size(); ++position) {
            const Pattern& pattern = song.patterns.at(song.order[position]);
            for (int row = 0; row < kRows; ++row) {
                for (int t = 0; t < driven; ++t) {
                    const Cell& cell = pattern.at(row, t);
                    Voice& v = voices[static_cast<size_t>(t)];
                    if (cell.note != 0) {
                        v.slide = 0;
                        v.period = 0;
                    }
                    if (cell.effect == 0x1) v.slide = -cell.param;
                    if (cell.effect == 0x2) v.slide = cell.param;
                    if (cell.effect == 0xA) {
                        v.period = cell.param;
                        v.counter = 0;
                    }
                    if (cell.effect == 0xB) speed = cell.param;
                }
                for (int k = 0; k < std::max(speed, 1); ++k) {
                    ++ticks;
                    for (Voice& v : voices) {
                        ++v.counter;
                        if (v.counter == v.period) tick(position, row, &v - voices.data(), v);
                    }
                }
            }
        }
    }
    return ticks;
}

}  // namespace

std::vector<std::string> InterruptedSlides(const Song& song, int ticks_per_row) {
    std::vector<std::string> places;
    Walk(song, ticks_per_row, 2, [&](size_t position, int row, long track, const Voice& v) {
        // A period set on purpose (effect A with XY above 0) is the sound asked for.
        if (v.slide != 0 && v.period == 0)
            places.push_back("position " + std::to_string(position) + " row " +
                             std::to_string(row) + " track " + std::to_string(track));
    });
    return places;
}

long SongTicks(const Song& song, int ticks_per_row) {
    return Walk(song, ticks_per_row, 1, [](size_t, int, long, const Voice&) {});
}

}  // namespace voxar::demosong

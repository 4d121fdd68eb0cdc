/*
 * Draws a render's progress over itself on one terminal line, dropping updates that come too soon
 * after the last one drawn. clear() takes the line away before other output.
 */
#include "host/progress_line.h"

#include <algorithm>
#include <string>

namespace voxar::host {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

// Minutes run on past an hour: 3725 seconds give 62:05.
std::string MinutesAndSeconds(pc::Tick ticks) {
    const uint64_t seconds = ticks / pc::kPitInputHz;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
    return text;
}

}  // namespace

void ProgressLine::update(pc::Tick now, int returns) {
    const auto wall = std::chrono::steady_clock::now();
    // The first call draws at once, since `last_` is still empty.
    if (last_ && wall - *last_ < kRedrawEvery) return;
    last_ = wall;
    std::string line = "rendering ";
    if (total_ && *total_ > 0) {
        // The cap keeps `done` at 30 or less, so the count of dots cannot go negative; half the
        // total fills 15.
        const auto done = static_cast<int>(std::min<pc::Tick>(now, *total_) * kBarWidth / *total_);
        line += "[" + std::string(static_cast<size_t>(done), '#') +
                std::string(static_cast<size_t>(kBarWidth - done), '.') + "] " +
                MinutesAndSeconds(now) + " of " + MinutesAndSeconds(*total_);
    } else {
        line += MinutesAndSeconds(now) + ", the song has come back " +
                std::to_string(std::min(returns, loops_)) + " of " + std::to_string(loops_) +
                (loops_ == 1 ? " time" : " times");
    }
    // Erasing to the end of the line leaves no tail of a longer text.
    std::fprintf(to_, "\r\033[K%s", line.c_str());
    std::fflush(to_);
    drawn_ = true;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    std::fprintf(to_, "\r\033[K");
    std::fflush(to_);
    drawn_ = false;
}

}  // namespace voxar::host

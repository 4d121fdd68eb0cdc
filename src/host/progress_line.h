#pragma once
// A render's progress on one line of a terminal, redrawn in place at most ten times a second of
// wall time: a bar when the length is known, else the time rendered and the returns so far.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "pc/timing.h"

namespace voxar::host {

class ProgressLine {
  public:
    // `total`: the render's length when it is fixed.
    ProgressLine(std::FILE* to, std::optional<pc::Tick> total, int loops)
        : to_(to), total_(total), loops_(loops) {}
    void update(pc::Tick now, int returns);
    // Clears the line, so what follows starts at its beginning.
    void clear();

  private:
    std::FILE* to_;
    std::optional<pc::Tick> total_;
    int loops_;
    std::optional<std::chrono::steady_clock::time_point> last_;
    bool drawn_ = false;
};

}  // namespace voxar::host

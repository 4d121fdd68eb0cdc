#pragma once
// The OPL2 register write log: one line `<tick> <reg> <val>` a write (tick in PIT input ticks,
// decimal; register and value as two upper-case hex digits), then `<tick> end`. Dividing the
// ticks by 24 gives the chip's sample index.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "pc/sound.h"
#include "pc/timing.h"

namespace voxar::host {

class OplLog {
  public:
    static std::optional<OplLog> Create(const std::string& path, std::string& error);

    // Sound keeps a reference to this log until finish(): it must not move in between.
    void attach(pc::Sound& sound);
    void record(pc::Tick tick, uint8_t reg, uint8_t value);
    // Detaches, writes the end line and closes; false when the file could not be written.
    bool finish(pc::Sound& sound, pc::Tick now);

  private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit OplLog(std::FILE* file) : file_(file) {}

    std::unique_ptr<std::FILE, Close> file_;
};

}  // namespace voxar::host

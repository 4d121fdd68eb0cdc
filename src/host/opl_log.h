#pragma once
// The OPL2 register write log: one line `<tick> <reg> <val>` a write (tick in PIT input ticks,
// decimal; register and value as two upper-case hex digits), then `<tick> end`. Dividing the
// ticks by 24 gives the chip's sample index. Written through a safe replacement of the file
// (src/hostfs), in blocks.
#include <optional>
#include <string>

#include "hostfs/replacement.h"
#include "pc/sound.h"
#include "pc/timing.h"

namespace voxar::host {

class OplLog {
  public:
    static std::optional<OplLog> Create(const std::string& path, std::string& error);

    // Sound keeps a reference to this log until finish(): it must not move in between.
    void attach(pc::Sound& sound);
    void record(pc::Tick tick, uint8_t reg, uint8_t value);
    // Whether a block could not be written (the reason in error()); later writes are dropped.
    bool failed() const { return file_.failed(); }
    const std::string& error() const { return file_.error(); }
    // Detaches, writes the end line and puts the file in place; false, with the reason in
    // `error`, when it could not be written (the old file at the path is then untouched).
    bool finish(pc::Sound& sound, pc::Tick now, std::string& error);

  private:
    explicit OplLog(hostfs::Replacement file) : file_(std::move(file)) {}
    void flush();

    hostfs::Replacement file_;
    std::string pending_;
};

}  // namespace voxar::host

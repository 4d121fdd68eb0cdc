#pragma once
// A VGM file (version 1.51) of the OPL2's register writes: the YM3812 at 3 579 545 Hz, each write
// as command 5Ah, the time between them as waits in 44 100 Hz samples. A write at PIT tick t lies
// at sample floor(t x 44100 / 1193182), counted exactly from tick 0, so nothing drifts however
// long the file. A GD3 tag (1.00) names the song. Written through a safe replacement of the file
// (src/hostfs): the old file stays until the new one is complete.
//
// Writes arrive as they happen and wait in a queue until the caller settles them, so a loop point
// learnt a little after its tick still goes before the writes that follow it.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hostfs/replacement.h"
#include "pc/timing.h"

namespace voxar::host {

inline constexpr uint32_t kVgmSampleRateHz = 44100;
inline constexpr uint32_t kVgmHeaderBytes = 0x80;  // version 1.51's header
inline constexpr uint32_t kYm3812ClockHz = 3579545;

// The VGM sample a PIT tick falls in.
constexpr uint64_t VgmSampleAt(pc::Tick tick) {
    return tick * kVgmSampleRateHz / pc::kPitInputHz;
}

struct Gd3Tag {
    std::string track;   // English and "Japanese" title alike
    std::string game;    // English and "Japanese" alike
    std::string system;  // English and "Japanese" alike
    std::string converter;
};

class VgmWriter {
  public:
    static std::optional<VgmWriter> Create(const std::string& path, std::string& error);

    // A register write at `tick`; ticks never go back.
    void add(pc::Tick tick, uint8_t reg, uint8_t value);
    // Puts every queued write before `tick` into the file.
    void settle(pc::Tick tick);
    // A point where the loop may start or end: the writes before it settled, the time up to it.
    void mark(pc::Tick tick);
    // The marks so far can no longer start a loop.
    void forget_marks() { newest_.reset(), previous_.reset(); }

    // Completes the file and puts it in place. With `looped`, the data ends at the newest mark and
    // loops back to the one before it; otherwise it holds every write before `end` and the time up
    // to it. False, with the reason in `error`, when it could not be written.
    bool finish(pc::Tick end, bool looped, const Gd3Tag& tag, std::string& error);

    bool failed() const { return file_.failed(); }
    const std::string& error() const { return file_.error(); }

  private:
    struct Write {
        pc::Tick tick;
        uint8_t reg, value;
    };
    struct Mark {
        uint64_t data_bytes;  // after the header
        uint64_t sample;
    };
    explicit VgmWriter(hostfs::Replacement file) : file_(std::move(file)) {}
    void wait_until(uint64_t sample);
    void put(std::initializer_list<uint8_t> bytes);
    void flush();

    hostfs::Replacement file_;
    std::deque<Write> queued_;
    std::vector<uint8_t> pending_;  // data not yet appended to the file
    uint64_t data_bytes_ = 0;       // data so far, pending included
    uint64_t sample_ = 0;           // the time the data reaches
    std::optional<Mark> newest_, previous_;
};

}  // namespace voxar::host

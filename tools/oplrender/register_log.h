// Register logs: timed OPL2 writes, as text, and their replay through the chip.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace voxar::oplrender {

struct TimedWrite {
    uint64_t sample = 0;  // the write applies just before this output sample is generated
    uint8_t reg = 0;
    uint8_t value = 0;
};

struct RegisterLog {
    std::vector<TimedWrite> writes;  // in file order; samples never decrease
    uint64_t sample_count = 0;
    std::string error;  // empty when the log was read completely
};

enum class LogTime {
    kSamples,  // "<sample> <reg> <val>" ... "<count> end", samples at 49716 Hz
    kTicks,    // "<tick> <reg> <val>" ... "<tick> end", PIT ticks; one sample is 24 ticks
};

// Reads a log; reg and val are hexadecimal, times decimal, '#' starts a comment line.
RegisterLog read_register_log(std::istream& in, LogTime time);

// Replays the writes on a freshly reset chip and returns the samples.
std::vector<int16_t> render_register_log(const RegisterLog& log);

}  // namespace voxar::oplrender

// Register logs: timed OPL2 writes, as text, and their replay through the chip.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <span>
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

// The longest render: the most 16-bit samples a WAV file holds, its RIFF sizes being 32-bit
// (about 12 hours at 49716 Hz). An end line past it is refused.
inline constexpr uint64_t kMaxRenderSamples = (0xFFFFFFFFull - 36) / 2;

// Reads a log; reg and val are hexadecimal, times decimal, '#' starts a comment line. With tick
// times the render covers every sample that starts before the end tick.
RegisterLog read_register_log(std::istream& in, LogTime time);

// Samples are rendered and handed on in blocks of at most this many, whatever the length.
inline constexpr size_t kRenderBlockSamples = 4096;
// Takes one block; false stops the render (the file could not take it).
using SampleSink = std::function<bool(std::span<const int16_t>)>;

// Replays the writes on a freshly reset chip, block by block. False when the sink stopped it.
bool render_register_log(const RegisterLog& log, const SampleSink& sink);
// The same, all samples at once (short logs: tests).
std::vector<int16_t> render_register_log(const RegisterLog& log);

}  // namespace voxar::oplrender

/*
 * Parses a text log of timed register writes and plays it through an OPL2 chip to make samples.
 * Reading turns times into sample positions in non-decreasing order and reports the first bad line
 * in `error`; rendering then alternates between generating samples up to a write and applying it.
 * The samples go to a sink block by block, and a second overload collects them in memory.
 */
#include "register_log.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "chips/opl2.h"

namespace voxar::oplrender {

namespace {

constexpr uint64_t kTicksPerSample = 24;  // 1 193 182 Hz PIT clock / 49 716 Hz

// The whole text must be digits of the base: empty text, a sign, an overflow or a "0x" prefix all
// fail.
bool parse_number(const std::string& text, int base, uint64_t& out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out, base);
    return result.ec == std::errc{} && result.ptr == end;
}

}  // namespace

RegisterLog read_register_log(std::istream& in, LogTime time) {
    RegisterLog log;
    std::string line;
    int line_number = 0;
    uint64_t last_time = 0;
    bool ended = false;
    // The returned log still holds the writes read so far, so callers must check `error` first.
    auto fail = [&](const std::string& what) {
        log.error = "line " + std::to_string(line_number) + ": " + what;
        return log;
    };
    while (std::getline(in, line)) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (ended) return fail("text after the end line");
        std::istringstream fields(line);
        std::string time_text, reg_text, value_text, extra;
        fields >> time_text >> reg_text;
        uint64_t when = 0;
        if (!parse_number(time_text, 10, when)) return fail("bad time '" + time_text + "'");
        // Compared in the log's own unit; equal times are allowed and keep their order.
        if (when < last_time) return fail("time goes backwards");
        last_time = when;
        // Writes round down: tick 47 falls in sample 1. The end rounds up, so tick 49 gives 3
        // samples and a partly covered one is still rendered.
        const uint64_t sample = time == LogTime::kTicks ? when / kTicksPerSample : when;
        if (reg_text == "end") {
            if (fields >> extra) return fail("text after 'end'");
            // Rounded up without the overflow of (when + 23) / 24.
            const uint64_t count =
                time == LogTime::kTicks ? sample + (when % kTicksPerSample != 0 ? 1 : 0) : when;
            if (count > kMaxRenderSamples)
                return fail("the end at " + std::to_string(count) + " samples is past the " +
                            std::to_string(kMaxRenderSamples) + " a WAV file can hold");
            log.sample_count = count;
            ended = true;
            continue;
        }
        fields >> value_text;
        if (fields >> extra) return fail("too many fields");
        uint64_t reg = 0, value = 0;
        // A missing field is empty text, which parse_number refuses.
        if (!parse_number(reg_text, 16, reg) || reg > 0xff) return fail("bad register");
        if (!parse_number(value_text, 16, value) || value > 0xff) return fail("bad value");
        log.writes.push_back({sample, static_cast<uint8_t>(reg), static_cast<uint8_t>(value)});
    }
    if (!ended) return fail("no end line");
    return log;
}

// Returns false as soon as the sink refuses a block.
bool render_register_log(const RegisterLog& log, const SampleSink& sink) {
    chips::Opl2 chip;
    std::vector<int16_t> block(kRenderBlockSamples);
    uint64_t done = 0;
    auto render_until = [&](uint64_t until) {
        while (done < until) {
            const auto count = static_cast<size_t>(std::min<uint64_t>(until - done, block.size()));
            std::span<int16_t> part = std::span(block).first(count);
            chip.generate(part);
            done += count;
            if (!sink(part)) return false;
        }
        return true;
    };
    for (const TimedWrite& w : log.writes) {
        // Samples before the write are generated first, so it is heard from sample `w.sample` on.
        // The cap keeps a write placed after the end from lengthening the output.
        if (!render_until(std::min(w.sample, log.sample_count))) return false;
        chip.write(w.reg, w.value);
    }
    // The tail after the last write; a log without writes still yields `sample_count` samples.
    return render_until(log.sample_count);
}

// Memory grows with the length here, at two bytes a sample.
std::vector<int16_t> render_register_log(const RegisterLog& log) {
    std::vector<int16_t> samples;
    render_register_log(log, [&](std::span<const int16_t> block) {
        samples.insert(samples.end(), block.begin(), block.end());
        return true;
    });
    return samples;
}

}  // namespace voxar::oplrender

#include "register_log.h"

#include <charconv>
#include <sstream>

#include "chips/opl2.h"

namespace voxar::oplrender {

namespace {

constexpr uint64_t kTicksPerSample = 24;  // 1 193 182 Hz PIT clock / 49 716 Hz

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
        if (when < last_time) return fail("time goes backwards");
        last_time = when;
        const uint64_t sample = time == LogTime::kTicks ? when / kTicksPerSample : when;
        if (reg_text == "end") {
            log.sample_count =
                time == LogTime::kTicks ? (when + kTicksPerSample - 1) / kTicksPerSample : when;
            ended = true;
            continue;
        }
        fields >> value_text;
        if (fields >> extra) return fail("too many fields");
        uint64_t reg = 0, value = 0;
        if (!parse_number(reg_text, 16, reg) || reg > 0xff) return fail("bad register");
        if (!parse_number(value_text, 16, value) || value > 0xff) return fail("bad value");
        log.writes.push_back({sample, static_cast<uint8_t>(reg), static_cast<uint8_t>(value)});
    }
    if (!ended) return fail("no end line");
    return log;
}

std::vector<int16_t> render_register_log(const RegisterLog& log) {
    chips::Opl2 chip;
    std::vector<int16_t> samples(log.sample_count);
    uint64_t done = 0;
    for (const TimedWrite& w : log.writes) {
        const uint64_t until = std::min(w.sample, log.sample_count);
        if (until > done) {
            chip.generate(std::span(samples).subspan(done, until - done));
            done = until;
        }
        chip.write(w.reg, w.value);
    }
    if (log.sample_count > done) chip.generate(std::span(samples).subspan(done));
    return samples;
}

}  // namespace voxar::oplrender

// desktop_bench [SECONDS] [LOG] [LATENCY_MS]: a stand-in program on the desktop frontend for
// SECONDS of virtual time (default 60): it sets mode 13h, changes the picture every frame and
// replays an OPL2 register log (`<sample> <reg> <val>` at 49716 Hz, looped) to the audio device.
// Prints the frame rate in real time, the longest wall-clock gap between two retraces, the
// presents, the audio underruns and the write-to-first-sample latency.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/run_program.h"
#include "host/sdl/sdl_frontend.h"
#include "pc/pc.h"
#include "pc/timing.h"

namespace {

using namespace voxar;
using Clock = std::chrono::steady_clock;

// One register write, timed in OPL samples from the start of the log; the replay adds the offset
// of the current pass.
struct Write {
    uint64_t sample;
    uint8_t reg, value;
};

struct Log {
    std::vector<Write> writes;
    // Set by the log's "end" line only. It stays 0 without one, and main refuses such a log,
    // because a pass of no length would keep the replay loop from ever getting past a frame.
    uint64_t length = 0;  // samples
};

// A file that cannot be opened gives an empty log rather than an error. Register and value are
// read as hexadecimal, so "20" is 32, and text that is not a number makes std::stoul throw.
Log ReadLog(const std::string& path) {
    Log log;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        uint64_t sample = 0;
        std::string reg, value;
        words >> sample >> reg >> value;
        // The end line needs no value. Its sample is where the next pass begins, which may be
        // later than the last write, so a closing silence is kept.
        if (reg == "end") {
            log.length = sample;
            break;
        }
        log.writes.push_back({sample, static_cast<uint8_t>(std::stoul(reg, nullptr, 16)),
                              static_cast<uint8_t>(std::stoul(value, nullptr, 16))});
    }
    return log;
}

// Measures one write at a time: on_write marks the matching output sample, and a later write
// collects the time it was played. Writes that arrive while a mark is still unheard are not
// measured, and a mark unheard at the last write is never counted.
struct LatencyProbe {
    host::sdl::AudioOutput* audio = nullptr;
    bool pending = false;
    Clock::time_point written;
    std::vector<double> milliseconds;

    // At a register write: a new probe when the last one was heard.
    void on_write(pc::Tick tick) {
        if (audio == nullptr) return;
        if (pending) {
            std::optional<Clock::time_point> heard = audio->marked_sample_played();
            if (!heard) return;
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(*heard - written).count());
        }
        int rate = audio->stats().device_rate_hz;
        // Converts machine ticks to the device's sample count. Multiplying first keeps the
        // fraction: half a second of ticks at 48000 Hz gives sample 24000, where dividing first
        // would give 0.
        audio->mark_sample(tick * static_cast<uint64_t>(rate) / pc::kPitInputHz);
        written = Clock::now();
        pending = true;
    }
};

// BIOS video service: AH = 0 selects "set mode" and AL holds the mode. An 8-bit mode leaves AH at
// 0, so 13h gives AX = 0013h.
void SetMode(pc::Pc& pc, uint8_t mode) {
    pc::Registers r;
    r.ax = mode;
    pc.cpu().interrupt(0x10, r);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::stod(argv[1]) : 60.0;
    std::string log_path =
        argc > 2 ? argv[2] : std::string(VOXAR_OPL_LOGS) + "/e_chords_slides.log";
    Log log = ReadLog(log_path);
    if (log.writes.empty() || log.length == 0) {
        std::fprintf(stderr, "desktop_bench: no register log at %s\n", log_path.c_str());
        return 1;
    }

    pc::Pc pc;
    host::sdl::SdlSettings settings;
    if (argc > 3) settings.audio_latency_ms = std::stoi(argv[3]);
    std::string error;
    auto frontend = host::sdl::SdlFrontend::Create(pc, settings, "desktop_bench", error);
    if (!frontend) {
        std::fprintf(stderr, "desktop_bench: no display: %s\n", error.c_str());
        return 1;
    }
    LatencyProbe probe;
    probe.audio = frontend->audio();
    pc.sound().set_opl_write_observer(
        [&probe](pc::Tick tick, uint8_t, uint8_t) { probe.on_write(tick); });

    // The fraction is dropped: 60 s x 70.086 = 4205.16 gives 4205 frames.
    const uint64_t frames = static_cast<uint64_t>(seconds * 70.086);
    Clock::time_point start = Clock::now();
    auto program = [&](pc::Machine&) {
        pc::Pc& machine = pc;  // the bench program looks at the whole machine
        SetMode(machine, 0x13);
        size_t next = 0;
        uint64_t loop_offset = 0;  // samples
        for (uint64_t k = 1; k <= frames; ++k) {
            pc::Tick frame_start = pc::retrace_start(k);
            for (;;) {
                // The next pass starts one log length later: with a length of 1000, the write at
                // sample 10 is due at 1010 on the second pass.
                if (next == log.writes.size()) {
                    next = 0;
                    loop_offset += log.length;
                }
                pc::Tick at = (loop_offset + log.writes[next].sample) * pc::kTicksPerOplSample;
                // A write due at or after this retrace stays at next and is taken up in the next
                // frame.
                if (at >= frame_start) break;
                // A write put off at exactly the retrace start is already one tick in the past
                // here, so the target is never earlier than now.
                machine.run_until(std::max(at, machine.now()));
                // The chip takes the register number at 388h first, then the data at 389h.
                machine.cpu().out(0x388, log.writes[next].reg);
                machine.cpu().out(0x389, log.writes[next].value);
                ++next;
            }
            // A moving line: every frame differs, so every display refresh has one to show.
            machine.memory().write8(pc::Memory::kScreenBase + static_cast<uint32_t>(k % 64000),
                                    static_cast<uint8_t>(k));
            machine.run_until(frame_start + 1);
        }
        SetMode(machine, 0x03);
    };
    int status = host::RunProgram(pc, *frontend, program);
    // Covers the whole of RunProgram, including whatever the frontend does before and after the
    // program.
    double wall = std::chrono::duration<double>(Clock::now() - start).count();

    const host::sdl::FrontendFigures& f = frontend->figures();
    std::printf("virtual time      %.1f s, wall time %.1f s\n", seconds, wall);
    std::printf("retraces          %llu: %.3f per second of wall time (a real VGA: 70.086)\n",
                static_cast<unsigned long long>(f.retraces),
                static_cast<double>(f.retraces) / wall);
    std::printf("longest gap       %.1f ms between two retraces (one frame: 14.3 ms)\n",
                static_cast<double>(f.longest_retrace_gap.count()) / 1000.0);
    std::printf("presents          %llu: %.1f per second\n",
                static_cast<unsigned long long>(f.presents),
                static_cast<double>(f.presents) / wall);
    if (host::sdl::AudioOutput* audio = frontend->audio()) {
        host::sdl::AudioStats a = audio->stats();
        std::printf("audio device      %d Hz, %d-sample buffer\n", a.device_rate_hz,
                    a.device_buffer_samples);
        // Samples played over the device rate are seconds by the device's clock; 1.0 means that it
        // kept pace with the wall clock.
        std::printf("device clock      %.4f x the wall clock (the file driver sleeps whole ms)\n",
                    static_cast<double>(a.samples_played) / a.device_rate_hz / wall);
        std::printf("underruns         %llu (dropped samples %llu, played %.1f s)\n",
                    static_cast<unsigned long long>(a.underruns),
                    static_cast<unsigned long long>(a.samples_dropped),
                    static_cast<double>(a.samples_played) / a.device_rate_hz);
        std::vector<double>& ms = probe.milliseconds;
        // Without a heard probe the line is left out, as the mean would divide by zero and there
        // would be no last element.
        if (!ms.empty()) {
            std::sort(ms.begin(), ms.end());
            double mean = 0;
            for (double v : ms)
                mean += v;
            mean /= static_cast<double>(ms.size());
            // The percentiles are plain indexes into the sorted list: 200 probes give the median
            // at index 100 and the 99% figure at 198. Both stay below the size, even for one
            // probe.
            std::printf(
                "write to sound    %zu probes: mean %.1f ms, median %.1f, 99%% %.1f, max %.1f\n",
                ms.size(), mean, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
        }
    } else {
        std::printf("audio             no device\n");
    }
    return status;
}

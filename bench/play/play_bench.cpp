// The cost of playing, against the synthesizer alone.
//   play_bench [SECONDS, default 60] [REPEATS, default 5] [DEVICE: 4 SBP or 2 ADL, default both]
// `voxar` runs headless in this process: it loads a 32-track song file (LOAD VXR), plays it with
// PLAY for SECONDS of virtual time and quits; its OPL2 register writes are recorded with their
// ticks. Then the OPL2 alone replays that same register log, sample for sample. Runs of the two
// alternate, REPEATS times each, and the medians give the ratio: what the program, its machine
// services and the emulated PC add on top of the chip's own synthesis (the target is at most
// 1.10); under callgrind (REPEATS 1, one DEVICE) its instruction counts give the same ratio
// without the noise of a busy machine. Twice: on the Sound Blaster Pro (writes back to back) and on
// the AdLib, whose waits after every write poll the timer's count, a port read a tick. Prints,
// never asserts.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/scripted_run.h"
#include "pc/pc.h"
#include "pc/timing.h"
#include "register_log.h"
#include "shell/voxar_machine.h"
#include "shell/voxar_program.h"

namespace {

using namespace voxar;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kTracks = 32, kPatterns = 4, kInstruments = 8;

std::string Hex(unsigned value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, value);
    return text;
}

// A text-header song file: 32 tracks, 4 patterns in order, 8 FM instruments. Every track has a
// note every other row (the first nine are heard), with arpeggios and slides, so every tick
// rewrites pitches and every other row starts nine notes.
std::string SongFile() {
    std::string body(20, '\0');
    body.replace(0, 10, "BENCH SONG");
    for (int position = 0; position < 256; ++position)
        body.push_back(static_cast<char>(position < kPatterns ? position : 0));
    for (int i = 0; i < kInstruments; ++i) {
        std::string record(64, '\0');
        record.replace(0, 5, "INST" + std::to_string(i + 1));
        const uint8_t sound[13] = {2,    static_cast<uint8_t>(0x21 + i % 4),
                                   0x10, 0xF2,
                                   0x74, 0x00,
                                   0x08, 0x21,
                                   0x00, 0xF3,
                                   0x55, static_cast<uint8_t>(i % 4),
                                   0x00};
        for (int b = 0; b < 13; ++b)
            record[20 + b] = static_cast<char>(sound[b]);
        body += record;
    }
    for (int p = 0; p < kPatterns; ++p)
        for (int row = 0; row < 64; ++row)
            for (int t = 0; t < kTracks; ++t) {
                uint8_t cell[4] = {0, 0, 0, 0};
                if ((row + t) % 2 == 0) {
                    cell[0] = static_cast<uint8_t>(0x21 + 16 * ((t + p) % 5) + (row + t) % 12);
                    cell[1] = static_cast<uint8_t>(1 + (t + row / 2) % kInstruments);
                }
                const int effect = (row + t + p) % 6;
                if (effect == 1) cell[2] = 0x0, cell[3] = 0x37;  // arpeggio
                if (effect == 3) cell[2] = 0x1, cell[3] = 0x02;  // slide up
                if (effect == 5) cell[2] = 0x2, cell[3] = 0x03;  // slide down
                body.append(reinterpret_cast<const char*>(cell), 4);
            }
    body += "[ZEPHYRINE]";
    return "VOXARL NC " + Hex(kTracks - 1, 2) + " 00 " + Hex(kPatterns - 1, 2) + " " +
           Hex(kPatterns - 1, 2) + " " + Hex(kInstruments, 2) + " 00 428F " +
           Hex(static_cast<unsigned>(body.size()), 8) + std::string(8, ' ') + "\x1A" + body;
}

// LOAD VXR, the name typed into the file selector, OK (the loader chooses the AdLib), the
// device's button unless it is the AdLib, then PLAY for `frames` frames and quit.
std::string Script(int device, int frames) {
    std::string choose;
    if (device != 2)
        choose = "click 112 " + std::to_string(10 * (device - 1) + 4) + "\nwait idle\n";
    return "wait idle\nclick 220 15\nwait idle\nclick 128 136\nwait idle\ntype BENCH\n"
           "key enter\nwait idle\nclick 130 146\nwait idle\n" +
           choose + "click 140 4\nwait " + std::to_string(frames) + "\nquit\n";
}

struct ProgramRun {
    double seconds = 0;
    oplrender::RegisterLog log;
    uint64_t samples = 0;
};

ProgramRun RunProgram(const fs::path& folder, int device, int frames) {
    pc::PcConfig config;
    config.host_current_directory = folder.string();
    pc::Pc pc(shell::VoxarMachineConfig(config));
    ProgramRun run;
    run.log.writes.reserve(1 << 20);
    pc.sound().set_opl_write_observer([&run](pc::Tick tick, uint8_t reg, uint8_t value) {
        run.log.writes.push_back({tick / pc::kTicksPerOplSample, reg, value});
    });
    std::FILE* quiet = std::fopen("/dev/null", "w");
    host::HeadlessOutput output;
    output.out = quiet;
    const auto start = Clock::now();
    const host::ScriptedRun result =
        host::RunScripted(pc, Script(device, frames), shell::RunVoxar, {}, output);
    pc.sound().render_to(pc.now());  // what the chip still owes up to the end
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fclose(quiet);
    if (result.status != 0)
        std::fprintf(stderr, "play_bench: the run ended with %d\n", result.status);
    run.samples = pc.sound().samples_rendered();
    run.log.sample_count = run.samples;
    return run;
}

double ReplayChip(const oplrender::RegisterLog& log, int64_t& sink) {
    const auto start = Clock::now();
    const std::vector<int16_t> samples = oplrender::render_register_log(log);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sink += samples[samples.size() / 2];
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    const int frames = static_cast<int>(seconds * 70.086);
    const int only = argc > 3 ? std::atoi(argv[3]) : 0;

    const fs::path folder = fs::temp_directory_path() / ("play_bench." + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "BENCH.VXR", std::ios::binary) << SongFile();

    int64_t sink = 0;
    struct Device {
        int number;
        const char* name;
    };
    for (const Device device : {Device{4, "SBP, no waits"}, Device{2, "ADL, waits after writes"}}) {
        if (only != 0 && device.number != only) continue;
        std::vector<double> program, chip;
        ProgramRun first;
        for (int r = 0; r < repeats; ++r) {
            ProgramRun run = RunProgram(folder, device.number, frames);
            program.push_back(run.seconds);
            chip.push_back(ReplayChip(run.log, sink));
            if (r == 0) first = std::move(run);
        }
        const double virtual_seconds = static_cast<double>(first.samples) / 49716.0;
        uint64_t key_ons = 0;
        for (const auto& w : first.log.writes)
            key_ons += w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20);
        std::printf(
            "== 32-track song, PLAY on %s: %.1f s of virtual time (start-up and loading "
            "included), %zu register writes, %llu with a key on\n",
            device.name, virtual_seconds, first.log.writes.size(),
            static_cast<unsigned long long>(key_ons));
        std::printf("program + PC + chip   median %.3f s  (%.0f x real time)\n", Median(program),
                    virtual_seconds / Median(program));
        std::printf("chip alone, same log  median %.3f s  (%.0f x real time)\n", Median(chip),
                    virtual_seconds / Median(chip));
        std::printf(
            "ratio                 %.3f  (target at most 1.10; medians of %d alternated "
            "runs)\n",
            Median(program) / Median(chip), repeats);
    }
    fs::remove_all(folder);
    return sink == 42 ? 1 : 0;  // keeps the samples alive
}

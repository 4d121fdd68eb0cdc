// The cost of fmplay's render, against the synthesizer alone.
//   render_bench [LOOPS, default 2] [REPEATS, default 5] [SONG, default the demo song]
// fmplay renders SONG in this process as `fmplay SONG --render OUT.wav --loops LOOPS` does (the
// emulated PC, the player, the mix, the resampler to 48000 Hz and the WAV file), once more with
// --vgm beside it, and with --vgm alone (the machine without the sound's work). A first run writes
// the register log, which the OPL2 alone then replays sample for sample. Runs alternate, REPEATS
// times each, and the medians give the ratios: what the program, the machine and the render's
// outputs add to the chip's own synthesis (the target is at most 1.15); under callgrind (REPEATS
// 1, --separate-threads=yes) the instruction counts give the same without the noise of a busy
// machine. Prints, never asserts.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmplay/fmplay_program.h"
#include "host/host_options.h"
#include "host/render_run.h"
#include "register_log.h"

namespace {

using namespace voxar;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One render as fmplay's main() makes it; its wall time.
double Render(const fs::path& song, const fs::path& folder, int loops, bool wav, bool vgm,
              bool log) {
    host::HostOptions options;
    options.song_path = song.string();
    if (wav) options.render_path = (folder / "out.wav").string();
    if (vgm) options.vgm_path = (folder / "out.vgm").string();
    if (log) options.opl_log_path = (folder / "out.log").string();
    options.loops = loops;
    pc::PcConfig config;
    config.program_path = "C:\\FMPLAY.EXE";
    config.host_current_directory = folder.string();
    config.served_file = {fmplay::kSongFileName, fs::absolute(song)};
    const host::Program program = [](pc::Machine& machine) { fmplay::RunFmplay(machine); };
    const auto start = Clock::now();
    const int status = host::RunRender(options, config, program, "render_bench");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) std::fprintf(stderr, "render_bench: the render ended with %d\n", status);
    return seconds;
}

double ReplayChip(const oplrender::RegisterLog& log, int64_t& sink) {
    const auto start = Clock::now();
    oplrender::render_register_log(log, [&sink](std::span<const int16_t> block) {
        sink += block[block.size() / 2];
        return true;
    });
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int loops = argc > 1 ? std::atoi(argv[1]) : 2;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path song = argc > 3 ? fs::path(argv[3]) : fs::path(VOXAR_DEMO_SONG);

    const fs::path folder =
        fs::temp_directory_path() / ("render_bench." + std::to_string(getpid()));
    fs::create_directories(folder);
    Render(song, folder, loops, true, false, true);
    std::ifstream in(folder / "out.log");
    const oplrender::RegisterLog log = oplrender::read_register_log(in, oplrender::LogTime::kTicks);
    if (!log.error.empty()) {
        std::fprintf(stderr, "render_bench: %s\n", log.error.c_str());
        return 1;
    }

    int64_t sink = 0;
    std::vector<double> render, render_vgm, vgm_only, chip;
    for (int r = 0; r < repeats; ++r) {
        render.push_back(Render(song, folder, loops, true, false, false));
        chip.push_back(ReplayChip(log, sink));
        render_vgm.push_back(Render(song, folder, loops, true, true, false));
        vgm_only.push_back(Render(song, folder, loops, false, true, false));
    }
    const double virtual_seconds = static_cast<double>(log.sample_count) / 49716.0;
    std::printf("== %s, --loops %d: %.1f s of virtual time, %zu register writes\n",
                song.filename().c_str(), loops, virtual_seconds, log.writes.size());
    std::printf("render to WAV          median %.3f s  (%.0f x real time)\n", Median(render),
                virtual_seconds / Median(render));
    std::printf("render to WAV and VGM  median %.3f s  (%.0f x real time)\n", Median(render_vgm),
                virtual_seconds / Median(render_vgm));
    std::printf("VGM alone              median %.3f s  (%.0f x real time)\n", Median(vgm_only),
                virtual_seconds / Median(vgm_only));
    std::printf("chip alone, same log   median %.3f s  (%.0f x real time)\n", Median(chip),
                virtual_seconds / Median(chip));
    std::printf(
        "ratio WAV              %.3f  (target at most 1.15; medians of %d alternated runs)\n",
        Median(render) / Median(chip), repeats);
    std::printf("ratio WAV and VGM      %.3f\n", Median(render_vgm) / Median(chip));
    std::printf("ratio VGM alone        %.3f  (the machine and the program without the sound)\n",
                Median(vgm_only) / Median(chip));
    fs::remove_all(folder);
    return sink == 42 ? 1 : 0;  // keeps the samples alive
}

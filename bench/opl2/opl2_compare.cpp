// The current OPL2 against the chip of a baseline commit, in one process on the same logs.
//   opl2_compare [repeats, default 7] [log ...]
//   opl2_compare once [log ...]
// The second form replays each log once on each chip (whole calls, then the current chip in
// 1-sample calls) and prints nothing but the sample counts: for instruction counts under
// callgrind, one chip at a time by --toggle-collect (see README.md).
// Per log: the median time of `repeats` replays of each chip, the two alternated so that load on
// the machine falls on both alike, and new / old as a speed ratio (the old time over the new).
// Then the current chip in 1-sample generate calls (the emulated PC renders up to every port
// access) against its replay in whole calls between writes. Outputs are checked on the way: the
// baseline took the die's latency out, so its samples are the current ones three samples sooner.
// Built only with -DVOXAR_OPL2_BASELINE=<commit> (see compare-baseline.sh); prints, never asserts.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "baseline_replay.h"
#include "chips/opl2.h"
#include "register_log.h"

namespace {

using voxar::oplrender::RegisterLog;
using Clock = std::chrono::steady_clock;

// The log on a fresh current chip, in whole calls between writes or one sample a call (as the
// emulated PC calls it, up to every port access).
template <bool kSingle>
std::vector<int16_t> render_current(const RegisterLog& log) {
    voxar::chips::Opl2 chip;
    std::vector<int16_t> out(log.sample_count);
    int16_t* const samples = out.data();
    uint64_t done = 0;
    const auto run_to = [&](uint64_t until) {
        if (done >= until) return;
        if constexpr (kSingle) {
            for (; done < until; ++done)
                chip.generate(std::span<int16_t>(samples + done, 1));
        } else {
            chip.generate(std::span(out).subspan(done, until - done));
            done = until;
        }
    };
    for (const auto& w : log.writes) {
        run_to(std::min(w.sample, log.sample_count));
        chip.write(w.reg, w.value);
    }
    run_to(log.sample_count);
    return out;
}

// The two ways of calling it, as functions of their own for callgrind's --toggle-collect.
[[gnu::noinline]] std::vector<int16_t> render_whole_calls(const RegisterLog& log) {
    return render_current<false>(log);
}
[[gnu::noinline]] std::vector<int16_t> render_single_calls(const RegisterLog& log) {
    return render_current<true>(log);
}

template <typename F>
double seconds_of(F&& f, int64_t& sink) {
    const auto start = Clock::now();
    const std::vector<int16_t> out = f();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    sink += out[out.size() / 3];
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Samples where the current render differs from the baseline's three samples later.
size_t differing(const std::vector<int16_t>& now, const std::vector<int16_t>& old) {
    size_t n = 0;
    for (size_t k = 0; k + 3 < now.size(); ++k)
        n += now[k + 3] != old[k] ? 1 : 0;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const bool once = argc > 1 && std::string(argv[1]) == "once";
    const int repeats = once ? 1 : argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i)
        paths.emplace_back(argv[i]);
    if (paths.empty()) {
        for (const char* name : {"g_song60", "e_chords_slides", "f_rhythm"})
            paths.push_back(std::string(VOXAR_OPL_LOGS) + "/" + name + ".log");
        paths.push_back(std::string(VOXAR_BENCH_LOGS) + "/sparse_three_channels.log");
    }
    constexpr uint64_t kWhole = ~uint64_t{0};
    int64_t sink = 0;
    if (!once)
        std::printf("baseline %s, medians of %d alternated repeats\n", VOXAR_OPL2_BASELINE_NAME,
                    repeats);
    if (!once)
        std::printf("%-22s %10s %10s %9s %9s %11s %10s %9s\n", "log", "old ms", "new ms", "new/old",
                    "x real", "1-sample ms", "1-smp/long", "old diff");
    for (const std::string& path : paths) {
        std::ifstream in(path);
        const RegisterLog log =
            voxar::oplrender::read_register_log(in, voxar::oplrender::LogTime::kSamples);
        if (!in.is_open() || !log.error.empty()) {
            std::fprintf(stderr, "opl2_compare: cannot read %s %s\n", path.c_str(),
                         log.error.c_str());
            return 1;
        }
        std::vector<opl2_baseline::Write> writes;
        for (const auto& w : log.writes)
            writes.push_back({w.sample, w.reg, w.value});
        const auto run_old = [&] {
            return opl2_baseline::render(writes, log.sample_count, kWhole);
        };
        const auto run_new = [&] { return render_whole_calls(log); };
        const auto run_single = [&] { return render_single_calls(log); };
        if (once) {
            sink += run_old()[0] + run_new()[0] + run_single()[0];
            std::printf("%s: %llu samples\n", path.c_str(),
                        static_cast<unsigned long long>(log.sample_count));
            continue;
        }

        const auto now = run_new();
        const bool single_same = run_single() == now;
        const size_t diff = differing(now, run_old());
        std::vector<double> t_old, t_new, t_single;
        for (int r = 0; r < repeats; ++r) {
            if (r % 2) {
                t_old.push_back(seconds_of(run_old, sink));
                t_new.push_back(seconds_of(run_new, sink));
            } else {
                t_new.push_back(seconds_of(run_new, sink));
                t_old.push_back(seconds_of(run_old, sink));
            }
            t_single.push_back(seconds_of(run_single, sink));
        }
        const double old_s = median(t_old), new_s = median(t_new), single_s = median(t_single);
        const double audio_s = static_cast<double>(log.sample_count) / 49716.0;
        const auto slash = path.find_last_of('/');
        std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        name = name.substr(0, name.find(".log"));
        std::printf("%-22s %10.1f %10.1f %8.2fx %8.0fx %11.1f %10.2f %9zu%s\n", name.c_str(),
                    old_s * 1e3, new_s * 1e3, old_s / new_s, audio_s / new_s, single_s * 1e3,
                    single_s / new_s, diff, single_same ? "" : "  1-SAMPLE CALLS DIFFER");
    }
    return sink == 42 ? 2 : 0;  // keeps the work from being optimised away
}

// Replays every reference register log with the real oplrender binary and measures the result
// against the die-level renders: lag, SNR at the least-squares gain and at unity gain, largest
// difference and the fraction of identical samples. Fails when a log falls below its floor.
//   opl_accuracy OPLRENDER OPL_REF_DIR FLOOR_TSV WORK_DIR
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Floor {
    double peer_snr_db = 0;  // best public emulator on this log (the bar)
    double snr_db = 0;       // recorded figures, a little below what was measured
    double unity_snr_db = 0;
    double exact_fraction = 0;
};

struct Figures {
    int lag = 0;
    double snr_db = 0;
    double unity_snr_db = 0;
    int max_diff = 0;
    double exact_fraction = 0;
};

bool read_wav(const fs::path& path, std::vector<int16_t>& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return false;
    out.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_read_short(f, out.data(), static_cast<sf_count_t>(out.size()));
    sf_close(f);
    out.resize(static_cast<size_t>(got));
    return info.channels == 1;
}

int16_t at(const std::vector<int16_t>& v, long i) {
    return (i >= 0 && i < static_cast<long>(v.size())) ? v[static_cast<size_t>(i)] : 0;
}

// Energy-weighted vote of 1024-sample blocks: each block picks the lag with the least squared
// error (ours[i + lag] against ref[i]); a global cross-correlation is fooled by vibrato.
int find_lag(const std::vector<int16_t>& ref, const std::vector<int16_t>& ours) {
    constexpr long kBlock = 1024;
    constexpr int kMaxLag = 64;
    std::map<int, double> votes;
    for (long start = 0; start + kBlock <= static_cast<long>(ref.size()); start += kBlock) {
        double energy = 0;
        for (long i = start; i < start + kBlock; ++i)
            energy += double(ref[i]) * ref[i];
        if (energy == 0) continue;
        int best = 0;
        double best_err = -1;
        for (int lag = -kMaxLag; lag <= kMaxLag; ++lag) {
            double err = 0;
            for (long i = start; i < start + kBlock; ++i) {
                const double d = double(ref[i]) - at(ours, i + lag);
                err += d * d;
            }
            if (best_err < 0 || err < best_err ||
                (err == best_err && std::abs(lag) < std::abs(best))) {
                best_err = err;
                best = lag;
            }
        }
        votes[best] += energy;
    }
    int lag = 0;
    double most = -1;
    for (const auto& [l, w] : votes) {
        if (w > most) {
            most = w;
            lag = l;
        }
    }
    return lag;
}

double snr(double signal, double noise) {
    if (noise <= 0) return 999.0;
    if (signal <= 0) return -999.0;
    return 10.0 * std::log10(signal / noise);
}

Figures measure(const std::vector<int16_t>& ref, const std::vector<int16_t>& ours) {
    Figures f;
    f.lag = find_lag(ref, ours);
    double rr = 0, ro = 0, oo = 0, unity_noise = 0;
    long exact = 0;
    for (long i = 0; i < static_cast<long>(ref.size()); ++i) {
        const double r = ref[i];
        const double o = at(ours, i + f.lag);
        rr += r * r;
        ro += r * o;
        oo += o * o;
        const double d = r - o;
        unity_noise += d * d;
        f.max_diff = std::max(f.max_diff, static_cast<int>(std::abs(d)));
        if (d == 0) ++exact;
    }
    const double gain = oo > 0 ? ro / oo : 0.0;
    const double gain_noise = rr - 2 * gain * ro + gain * gain * oo;
    f.snr_db = snr(rr, gain_noise);
    f.unity_snr_db = snr(rr, unity_noise);
    f.exact_fraction = ref.empty() ? 1.0 : double(exact) / double(ref.size());
    return f;
}

std::map<std::string, Floor> read_floors(const fs::path& path) {
    std::map<std::string, Floor> floors;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        Floor fl;
        if (fields >> name >> fl.peer_snr_db >> fl.snr_db >> fl.unity_snr_db >> fl.exact_fraction) {
            floors[name] = fl;
        }
    }
    return floors;
}

}  // namespace

// ctest's SKIP_RETURN_CODE for this test.
constexpr int kSkipStatus = 77;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: opl_accuracy OPLRENDER OPL_REF_DIR FLOOR_TSV WORK_DIR\n");
        return 2;
    }
    const fs::path oplrender = argv[1];
    const fs::path ref_dir = argv[2];
    const auto floors = read_floors(argv[3]);
    const fs::path work = argv[4];
    if (!fs::is_directory(ref_dir)) {
        // A checkout without the reference folder beside it: say so, and let ctest count a skip.
        std::printf("skipped: no die renders at %s\n", ref_dir.c_str());
        return kSkipStatus;
    }
    fs::create_directories(work);

    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(ref_dir / "logs")) {
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    }
    std::sort(logs.begin(), logs.end());
    if (logs.empty()) {
        std::fprintf(stderr, "no logs under %s\n", (ref_dir / "logs").c_str());
        return 1;
    }

    int failures = 0;
    std::printf("%-20s %4s %8s %8s %8s %8s %9s\n", "log", "lag", "SNR", "SNR@1", "maxdiff", "exact",
                "peer");
    for (const fs::path& log : logs) {
        const std::string name = log.stem().string();
        const fs::path ours_path = work / (name + ".wav");
        const std::string cmd = "\"" + oplrender.string() + "\" \"" + log.string() + "\" \"" +
                                ours_path.string() + "\"";
        if (std::system(cmd.c_str()) != 0) {
            std::printf("%-20s oplrender failed\n", name.c_str());
            ++failures;
            continue;
        }
        std::vector<int16_t> ref, ours;
        if (!read_wav(ref_dir / "die" / (name + ".wav"), ref) || !read_wav(ours_path, ours)) {
            std::printf("%-20s cannot read the renders\n", name.c_str());
            ++failures;
            continue;
        }
        const Figures f = measure(ref, ours);
        const auto it = floors.find(name);
        std::string verdict = "ok";
        if (it == floors.end()) {
            verdict = "FAIL: no floor recorded";
        } else {
            const Floor& fl = it->second;
            if (f.lag != 0)
                verdict = "FAIL: lag";
            else if (f.unity_snr_db < fl.peer_snr_db)
                verdict = "FAIL: below best peer";
            else if (f.snr_db < fl.snr_db || f.unity_snr_db < fl.unity_snr_db)
                verdict = "FAIL: SNR below floor";
            else if (f.exact_fraction < fl.exact_fraction)
                verdict = "FAIL: exact fraction below floor";
        }
        if (verdict != "ok") ++failures;
        std::printf("%-20s %4d %8.2f %8.2f %8d %8.5f %9.1f  %s\n", name.c_str(), f.lag, f.snr_db,
                    f.unity_snr_db, f.max_diff, f.exact_fraction,
                    it == floors.end() ? 0.0 : it->second.peer_snr_db, verdict.c_str());
    }
    std::printf("%d passed, %d failed\n", static_cast<int>(logs.size()) - failures, failures);
    return failures == 0 ? 0 : 1;
}

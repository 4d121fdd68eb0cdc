// Replays every reference register log with the real oplrender binary and holds the result to
// the die-level renders, which our chip matches bit for bit: the SHA-256 of each render (recorded
// in the project, so the check runs anywhere) and, where the renders themselves are at hand
// (../shared/opl-ref/raw/die), the figures: lag, SNR at the least-squares gain and at unity gain,
// largest difference and the fraction of identical samples. Fails when a render differs from the
// die's or a log falls below its floor.
//   opl_accuracy OPLRENDER DATA_DIR FLOOR_TSV WORK_DIR [DIE_RENDER_DIR]
// DATA_DIR holds logs/*.log and SHA256SUMS (lines "<hex>  die/<log>.wav").
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sha256.h"

namespace {

namespace fs = std::filesystem;

// One log's limits, read from a line of FLOOR_TSV. The peer figure is only printed beside ours and
// decides no verdict; the other two can fail a log. There is no field for lag, because main
// accepts only lag 0.
struct Floor {
    double peer_snr_db = 0;  // best public emulator on this log (the bar), 0 where not measured
    int max_diff = 0;        // largest difference allowed
    double exact_fraction = 1;
};

// What measure() finds for one log. The two SNR figures differ when our level is off: snr_db first
// scales our samples by the best gain, unity_snr_db takes them as they are.
struct Figures {
    int lag = 0;
    double snr_db = 0;
    double unity_snr_db = 0;
    int max_diff = 0;
    double exact_fraction = 0;
};

// Reads a whole file as 16-bit samples. A file that won't open or isn't mono returns false, which
// main reports as an unreadable render.
bool read_wav(const fs::path& path, std::vector<int16_t>& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return false;
    out.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_read_short(f, out.data(), static_cast<sf_count_t>(out.size()));
    sf_close(f);
    // Cut to what was really read, so a short read leaves no zero samples at the end to be
    // measured as sound.
    out.resize(static_cast<size_t>(got));
    return info.channels == 1;
}

// Reads silence outside the vector, so a lag may reach before the start or past the end, and a
// shorter render is compared as if padded with zeros.
int16_t at(const std::vector<int16_t>& v, long i) {
    return (i >= 0 && i < static_cast<long>(v.size())) ? v[static_cast<size_t>(i)] : 0;
}

// Energy-weighted vote of 1024-sample blocks: each block picks the lag with the least squared
// error (ours[i + lag] against ref[i]); a global cross-correlation is fooled by vibrato.
int find_lag(const std::vector<int16_t>& ref, const std::vector<int16_t>& ours) {
    constexpr long kBlock = 1024;
    constexpr int kMaxLag = 64;
    std::map<int, double> votes;
    // Only whole blocks vote. A tail under 1024 samples is left out, and a reference shorter than
    // one block yields no votes and so lag 0.
    for (long start = 0; start + kBlock <= static_cast<long>(ref.size()); start += kBlock) {
        double energy = 0;
        for (long i = start; i < start + kBlock; ++i)
            energy += double(ref[i]) * ref[i];
        // A silent block says nothing about alignment, and its vote would weigh 0 anyway.
        if (energy == 0) continue;
        int best = 0;
        // Negative means no lag tried yet; a real squared error is never below 0.
        double best_err = -1;
        for (int lag = -kMaxLag; lag <= kMaxLag; ++lag) {
            double err = 0;
            for (long i = start; i < start + kBlock; ++i) {
                // A positive lag means ours is late: with lag 3, ref[10] is held against ours[13].
                const double d = double(ref[i]) - at(ours, i + lag);
                err += d * d;
            }
            // On equal errors the lag nearer 0 wins. If ours is silent here, every lag gives the
            // same error, and the choice walks from -64 to 0 instead of staying at -64. Between -3
            // and 3 the earlier one, -3, stays.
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

// 999 and -999 stand in for the infinities. Noise is tested first, so silence matched by silence
// scores 999. The test is <= 0 because the gain noise in measure() is a difference of sums and may
// round to just under 0.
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
    // Runs over the reference's length only. Samples of ours beyond it don't enter the figures,
    // but they do change the file's hash.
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
    // The gain g that minimizes the sum of (r - g*o)^2 is ro/oo, and expanding that sum gives the
    // noise below without a second pass. If ours is exactly half the reference, say r = 2 and o =
    // 1, the gain is 2 and the noise 4 - 8 + 4 = 0, so SNR is 999 while SNR@1 is about 6.02 dB.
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
        // The peer column is read as text since it may hold "-" for not measured, which would stop
        // a numeric read and lose the line.
        std::string name, peer;
        Floor fl;
        // A line with fewer than four readable columns is skipped, and its log then fails for
        // having no floor.
        if (fields >> name >> peer >> fl.max_diff >> fl.exact_fraction) {
            fl.peer_snr_db = peer == "-" ? 0.0 : std::atof(peer.c_str());
            floors[name] = fl;
        }
    }
    return floors;
}

// "<hex>  die/<log>.wav" lines: the hash per log name.
std::map<std::string, std::string> read_hashes(const fs::path& path) {
    std::map<std::string, std::string> hashes;
    std::ifstream in(path);
    std::string hex, file;
    while (in >> hex >> file)
        hashes[fs::path(file).stem().string()] = hex;
    return hashes;
}

// A file that can't be opened gives an empty vector, whose hash then fails to match the recorded
// one.
std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Returns 2 for wrong usage, 1 when the setup is unusable or any log fails, 0 when all pass.
int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(
            stderr, "usage: opl_accuracy OPLRENDER DATA_DIR FLOOR_TSV WORK_DIR [DIE_RENDER_DIR]\n");
        return 2;
    }
    const fs::path oplrender = argv[1];
    const fs::path data_dir = argv[2];
    const auto floors = read_floors(argv[3]);
    const fs::path work = argv[4];
    const fs::path die_dir = argc == 6 ? fs::path(argv[5]) : fs::path();
    fs::create_directories(work);

    // The hash itself first: the FIPS 180-4 example "abc".
    static constexpr uint8_t kAbc[] = {'a', 'b', 'c'};
    if (voxar::testing::sha256_hex(kAbc) !=
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") {
        std::fprintf(stderr, "opl_accuracy: SHA-256 of \"abc\" is wrong\n");
        return 1;
    }
    const auto hashes = read_hashes(data_dir / "SHA256SUMS");
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(data_dir / "logs")) {
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    }
    std::sort(logs.begin(), logs.end());
    // Equal counts catch a log added without its hash or the reverse; a mismatch in names shows up
    // later as DIFF for that log.
    if (logs.empty() || hashes.size() != logs.size()) {
        std::fprintf(stderr, "%zu logs under %s, %zu recorded hashes\n", logs.size(),
                     (data_dir / "logs").c_str(), hashes.size());
        return 1;
    }
    const bool have_renders = !die_dir.empty() && fs::is_directory(die_dir);
    if (have_renders)
        std::printf("die renders in %s: the figures against them\n", die_dir.c_str());
    else
        std::printf("no die renders here: the recorded hashes only\n");

    int failures = 0;
    std::printf("%-22s %6s %4s %8s %8s %8s %8s %9s\n", "log", "hash", "lag", "SNR", "SNR@1",
                "maxdiff", "exact", "peer");
    for (const fs::path& log : logs) {
        const std::string name = log.stem().string();
        const fs::path ours_path = work / (name + ".wav");
        // Quoted so that paths with spaces reach oplrender as single arguments.
        const std::string cmd = "\"" + oplrender.string() + "\" \"" + log.string() + "\" \"" +
                                ours_path.string() + "\"";
        if (std::system(cmd.c_str()) != 0) {
            std::printf("%-22s oplrender failed\n", name.c_str());
            ++failures;
            continue;
        }
        const auto recorded = hashes.find(name);
        const auto floor = floors.find(name);
        const bool same_hash =
            recorded != hashes.end() &&
            voxar::testing::sha256_hex(read_bytes(ours_path)) == recorded->second;
        // Later checks may replace this verdict with a more specific one but never set it back to
        // "ok", so a hash mismatch still fails when the figures are within the floor.
        std::string verdict = "ok";
        if (floor == floors.end())
            verdict = "FAIL: no floor recorded";
        else if (!same_hash)
            verdict = "FAIL: the render is not the die's";
        std::printf("%-22s %6s", name.c_str(), same_hash ? "same" : "DIFF");

        const fs::path die_path = die_dir / (name + ".wav");
        std::vector<int16_t> ref, ours;
        if (!have_renders) {
            std::printf("\n");
        } else if (!read_wav(die_path, ref) || !read_wav(ours_path, ours)) {
            std::printf("  cannot read the renders\n");
            verdict = "FAIL: unreadable render";
        } else {
            const Figures f = measure(ref, ours);
            // Checked before the figures, which mean nothing against a wrong reference.
            if (recorded != hashes.end() &&
                voxar::testing::sha256_hex(read_bytes(die_path)) != recorded->second)
                verdict = "FAIL: the die render is not the recorded one";
            else if (floor == floors.end())
                ;
            else if (f.lag != 0)
                verdict = "FAIL: lag";
            else if (f.max_diff > floor->second.max_diff ||
                     f.exact_fraction < floor->second.exact_fraction)
                verdict = "FAIL: below the floor";
            std::printf(" %4d %8.2f %8.2f %8d %8.5f", f.lag, f.snr_db, f.unity_snr_db, f.max_diff,
                        f.exact_fraction);
            if (floor != floors.end() && floor->second.peer_snr_db > 0)
                std::printf(" %9.1f\n", floor->second.peer_snr_db);
            else
                std::printf(" %9s\n", "-");
        }
        // Each log adds at most one failure, here or at the failed oplrender call, so the passed
        // count below can be a plain subtraction.
        if (verdict != "ok") {
            ++failures;
            std::printf("%-22s %s\n", "", verdict.c_str());
        }
    }
    std::printf("%d passed, %d failed\n", static_cast<int>(logs.size()) - failures, failures);
    return failures == 0 ? 0 : 1;
}

// oplspectrum OURS.wav DIE.wav [--start S] [--length N] [--peaks K]: the strongest spectral peaks
// of two mono renders over the same window, side by side, to check a chord's partials against
// the die-level reference (frequency in Hz, level in dB below a full-scale sine).
#include <sndfile.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A spectral peak as the table prints it. The frequency is a bin centre with no interpolation
// between bins, so it is only as fine as the bin width; the level is 0 dB at full scale and
// negative below it.
struct Peak {
    double hz = 0;
    double db = 0;
};

// Fills `out` only on success, with raw 16-bit values that spectrum_db scales later. `rate` is
// already set when a file turns out too short, so use it only after a true return.
bool read_window(const std::string& path, size_t start, size_t length, std::vector<double>& out,
                 double& rate) {
    // libsndfile wants the format field zeroed before opening a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // Mono matters below: the seek counts frames while sf_read_short counts items, and the two
    // agree only with one channel.
    if (file == nullptr || info.channels != 1) {
        std::fprintf(stderr, "oplspectrum: cannot read %s as a mono WAV\n", path.c_str());
        if (file != nullptr) sf_close(file);
        return false;
    }
    rate = info.samplerate;
    std::vector<short> samples(length);
    // A short read counts as failure, so a window is never padded and both spectra cover the same
    // number of samples.
    const bool ok = sf_seek(file, static_cast<sf_count_t>(start), SEEK_SET) >= 0 &&
                    sf_read_short(file, samples.data(), static_cast<sf_count_t>(length)) ==
                        static_cast<sf_count_t>(length);
    sf_close(file);
    if (!ok) {
        std::fprintf(stderr, "oplspectrum: %s is shorter than the window\n", path.c_str());
        return false;
    }
    out.assign(samples.begin(), samples.end());
    return true;
}

// In-place radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal reordering: j counts with its carry running from the top bit down, so for n = 8
    // it goes 4, 2, 6 as i goes 1, 2, 3. Swapping only when i < j exchanges each pair once;
    // otherwise the second visit would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 into one of len, with w stepping through
    // the roots of unity and starting again at 1 for each block.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                // Both inputs are copied before either slot is overwritten, since the result
                // replaces them.
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Level per bin in dB relative to a full-scale sine, through a Hann window.
std::vector<double> spectrum_db(const std::vector<double>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> a(n);
    // The sum of the window weights, about n / 2 for Hann. A bin-centred sine of amplitude A gives
    // a magnitude of A * gain / 2, so 2 * magnitude / gain recovers A: 32768 reads 0 dB, 16384
    // about -6.02 dB.
    double gain = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(n));
        a[i] = x[i] * w;
        gain += w;
    }
    fft(a);
    // The input is real, so the upper half of the transform mirrors the lower and is dropped. The
    // 1e-12 floor keeps silence at -240 dB instead of minus infinity.
    std::vector<double> db(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        db[k] = 20 * std::log10(std::max(2 * std::abs(a[k]) / gain / 32768.0, 1e-12));
    return db;
}

// The `count` highest local maxima (each above its neighbours within 4 bins), loudest first.
std::vector<Peak> top_peaks(const std::vector<double>& db, double bin_hz, size_t count) {
    constexpr size_t kReach = 4;
    std::vector<Peak> peaks;
    // Starting at kReach and stopping short of the end keeps k - d and k + d inside the array.
    for (size_t k = kReach; k + kReach < db.size(); ++k) {
        bool highest = true;
        // Strict on the left but not on the right, so two equal neighbouring bins yield one peak,
        // the lower bin, and a flat spectrum yields none.
        for (size_t d = 1; d <= kReach && highest; ++d)
            highest = db[k] > db[k - d] && db[k] >= db[k + d];
        if (highest) peaks.push_back({static_cast<double>(k) * bin_hz, db[k]});
    }
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.db > b.db; });
    if (peaks.size() > count) peaks.resize(count);
    return peaks;
}

// The other render's level at a peak's frequency: its highest bin within two bins of it.
double level_near(const std::vector<double>& db, double hz, double bin_hz) {
    // `hz` came from a bin index times `bin_hz`, so rounding recovers that index despite
    // floating-point error.
    const auto centre = static_cast<size_t>(std::lround(hz / bin_hz));
    double best = -240;
    // The lower bound is clamped because size_t would wrap below zero. At 49716 Hz and 32768
    // samples a bin is about 1.52 Hz, so the search reaches about 3 Hz either way.
    for (size_t k = centre >= 2 ? centre - 2 : 0; k <= centre + 2 && k < db.size(); ++k)
        best = std::max(best, db[k]);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Top spectral peaks of two renders over the same window"};
    std::string ours_path, die_path;
    size_t start = 4096, length = 32768, count = 16;
    app.add_option("OURS", ours_path, "our render (mono WAV)")->required();
    app.add_option("DIE", die_path, "the reference render (mono WAV)")->required();
    app.add_option("--start", start, "first sample of the window");
    app.add_option("--length", length, "window length in samples (a power of two)");
    app.add_option("--peaks", count, "how many peaks to list");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e, std::cerr, std::cerr);
        return 2;  // a bad command line, as for the other programs
    }
    // A power of two shares no bits with the number below it, as 32768 & 32767 = 0. Zero would
    // pass that test too, but the minimum of 64 rejects it.
    if (length < 64 || (length & (length - 1)) != 0) {
        std::fprintf(stderr, "oplspectrum: the window length must be a power of two >= 64\n");
        return 1;
    }
    std::vector<double> ours, die;
    double rate = 0, die_rate = 0;
    if (!read_window(ours_path, start, length, ours, rate) ||
        !read_window(die_path, start, length, die, die_rate))
        return 1;
    // One `bin_hz` serves both spectra, which holds only when the rates match.
    if (rate != die_rate) {
        std::fprintf(stderr, "oplspectrum: the renders have different sample rates\n");
        return 1;
    }
    const double bin_hz = rate / static_cast<double>(length);
    const auto ours_db = spectrum_db(ours), die_db = spectrum_db(die);
    const auto ours_peaks = top_peaks(ours_db, bin_hz, count);
    const auto die_peaks = top_peaks(die_db, bin_hz, count);
    std::printf("window: samples %zu..%zu (%.2f s at %.0f Hz), bin %.2f Hz, Hann\n", start,
                start + length, static_cast<double>(length) / rate, rate, bin_hz);
    std::printf("%4s | %10s %8s %8s %7s | %10s %8s\n", "rank", "ours Hz", "ours dB", "die dB",
                "diff", "die Hz", "die dB");
    // Rows pair the two lists by rank, not by frequency, so the right-hand peak may be another
    // partial. To compare one partial, read "die dB" and "diff", taken at our peak's frequency; a
    // positive diff means ours is louder.
    for (size_t i = 0; i < std::max(ours_peaks.size(), die_peaks.size()); ++i) {
        std::printf("%4zu |", i + 1);
        if (i < ours_peaks.size()) {
            const Peak& p = ours_peaks[i];
            const double theirs = level_near(die_db, p.hz, bin_hz);
            std::printf(" %10.2f %8.2f %8.2f %7.2f |", p.hz, p.db, theirs, p.db - theirs);
        } else {
            // Blanks of the same widths keep the right-hand columns aligned when our list is the
            // shorter.
            std::printf(" %10s %8s %8s %7s |", "", "", "", "");
        }
        if (i < die_peaks.size()) std::printf(" %10.2f %8.2f", die_peaks[i].hz, die_peaks[i].db);
        std::printf("\n");
    }
    return 0;
}

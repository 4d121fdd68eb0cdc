// module_import_bench [MODS_FOLDER]: imports a 64-pattern 4-track module it writes itself, then
// the largest module of the reference folder and the one whose patterns fill the import's 64 KB,
// each on a fresh headless machine with the program's song block. Prints the bytes read (one DOS
// call each), the virtual duration of the import (what the user waits) and the host time.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "files/module_import.h"
#include "pc/pc.h"
#include "pc/timing.h"
#include "state/app_state.h"

namespace {

namespace fs = std::filesystem;
using namespace voxar;

// 64 patterns of 4 tracks, each cell a note of the first finetune with an effect.
std::string SixtyFourPatterns() {
    std::string m(1084, '\0');
    std::string title = "BENCH 64 x 4";
    std::copy(title.begin(), title.end(), m.begin());
    m[950] = 64;
    for (int p = 0; p < 64; ++p)
        m[952 + p] = static_cast<char>(p);
    m.replace(1080, 4, "M.K.");
    const int periods[] = {856, 428, 214, 107, 453, 226, 113, 56};
    for (int c = 0; c < 64 * 64 * 4; ++c) {
        const int period = periods[c % 8];
        m.push_back(static_cast<char>(period >> 8));
        m.push_back(static_cast<char>(period & 0xFF));
        m.push_back(static_cast<char>(0x10 | (c % 16)));
        m.push_back(static_cast<char>(c % 64));
    }
    return m;
}

struct Figures {
    std::string name;
    int tracks = 0, patterns = 0;
    double virtual_seconds = 0, host_ms = 0;
    size_t file_bytes = 0;
};

Figures Import(const fs::path& folder, const std::string& label, const std::string& bytes) {
    std::ofstream(folder / "TUNE.MOD", std::ios::binary) << bytes;
    pc::PcConfig config;
    config.host_current_directory = folder.string();
    pc::Pc pc(config);
    pc.cpu().load_flat_segment_limits();
    state::AppState state;
    state.Memory.SongAddress = pc::Memory::kExtendedBase;
    state.Memory.PatternAreaAddress = pc::Memory::kExtendedBase + 16660;
    state.Memory.ExtendedBlockSize = 16384;
    state.ReportError = [](uint16_t) {};
    const pc::Tick start = pc.now();
    const auto host_start = std::chrono::steady_clock::now();
    files::ImportModule(pc, state, "TUNE.MOD");
    const auto host_end = std::chrono::steady_clock::now();
    Figures f;
    f.name = label;
    f.tracks = state.TrackCount;
    f.patterns = state.PatternCount;
    f.file_bytes = bytes.size();
    f.virtual_seconds = static_cast<double>(pc.now() - start) / pc::kPitInputHz;
    f.host_ms = std::chrono::duration<double, std::milli>(host_end - host_start).count();
    return f;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path mods = argc > 1 ? argv[1] : VOXAR_MODS;
    std::string scratch = (fs::temp_directory_path() / "voxar-bench-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) return 1;
    std::vector<Figures> rows;
    rows.push_back(Import(scratch, "64 patterns x 4 tracks (written here)", SixtyFourPatterns()));

    // The largest file, and the module with the most pattern data the import reads.
    fs::path largest, fullest;
    uintmax_t largest_size = 0, fullest_bytes = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(mods, error)) {
        if (entry.path().extension() != ".mod") continue;
        const uintmax_t size = entry.file_size();
        if (size > largest_size) largest_size = size, largest = entry.path();
        const std::string bytes = ReadAll(entry.path());
        if (bytes.size() < 1084) continue;
        Figures f = Import(scratch, "", bytes);
        const uintmax_t pattern_bytes = static_cast<uintmax_t>(f.tracks) * f.patterns * 256;
        if (pattern_bytes > fullest_bytes) fullest_bytes = pattern_bytes, fullest = entry.path();
    }
    if (!largest.empty())
        rows.push_back(
            Import(scratch, largest.filename().string() + " (largest file)", ReadAll(largest)));
    if (!fullest.empty() && fullest != largest)
        rows.push_back(Import(scratch, fullest.filename().string() + " (most pattern data)",
                              ReadAll(fullest)));
    if (largest.empty()) std::printf("no reference modules at %s\n", mods.string().c_str());

    std::printf("%-44s %6s %8s %10s %12s %10s %9s\n", "module", "tracks", "patterns", "file",
                "bytes read", "virtual s", "host ms");
    for (const Figures& f : rows) {
        const size_t read = 1084 + static_cast<size_t>(f.tracks) * f.patterns * 256;
        std::printf("%-44s %6d %8d %10zu %12zu %10.3f %9.2f\n", f.name.c_str(), f.tracks,
                    f.patterns, f.file_bytes, read, f.virtual_seconds, f.host_ms);
    }
    fs::remove_all(scratch, error);
    return 0;
}

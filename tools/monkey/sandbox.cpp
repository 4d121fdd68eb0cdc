/*
 * Builds the folder that stands for drive C: and the machine settings that point at it, and
 * carries the machine options through a script's first line. MakeSandbox must run before a machine
 * from SandboxMachineConfig is used, since the configuration names the folders but doesn't create
 * them. MachineLine and MachineOfScript are a pair: what one writes the other reads back, so their
 * wording has to change together.
 */
#include "monkey/sandbox.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "shell/voxar_machine.h"

namespace voxar::monkey {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDemoFolder = "DEMO";

// A 4-track module of one pattern: a few notes on each track, a speed and a volume effect.
std::string SmallModule() {
    // 1084 bytes of header and 64 rows x 4 tracks x 4 bytes give 2108 in all. The zero fill leaves
    // the sample lengths at 0, so no sample data has to follow, and the order list at pattern 0.
    constexpr size_t kHeader = 1084, kPattern = 64 * 4 * 4;
    std::string bytes(kHeader + kPattern, '\0');
    const std::string title = "MONKEY TUNE";
    bytes.replace(0, title.size(), title);
    for (int k = 0; k < 31; ++k) {
        const std::string name = "SAMPLE " + std::to_string(k + 1);
        bytes.replace(static_cast<size_t>(20 + 30 * k), name.size(), name);
    }
    bytes[950] = 1;  // song length
    bytes[1080] = 'M', bytes[1081] = '.', bytes[1082] = 'K', bytes[1083] = '.';
    constexpr std::array<uint16_t, 4> kPeriods = {428, 381, 339, 285};
    for (int row = 0; row < 64; row += 4) {
        for (int track = 0; track < 4; ++track) {
            const size_t at = kHeader + static_cast<size_t>((row * 4 + track) * 4);
            const uint16_t period = kPeriods[static_cast<size_t>((row / 4 + track) % 4)];
            const uint8_t sample = static_cast<uint8_t>(1 + track);
            // The sample number is split over two bytes around the period. Row 0, track 0 has
            // sample 1 and period 428 (0x1AC), stored as 01 AC 1F 06; row 4, track 1 has sample 2
            // and period 339 (0x153), stored as 01 53 2C 30.
            bytes[at] = static_cast<char>((sample & 0xF0) | (period >> 8));
            bytes[at + 1] = static_cast<char>(period & 0xFF);
            bytes[at + 2] = static_cast<char>((sample & 0x0F) << 4 | (row == 0 ? 0xF : 0xC));
            bytes[at + 3] = static_cast<char>(row == 0 ? 6 : 0x30);
        }
    }
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

void MakeSandbox(const fs::path& root, const fs::path& demo, const fs::path& mods) {
    fs::remove_all(root);
    const fs::path folder = root / kDemoFolder;
    fs::create_directories(folder / "SONGS");
    // Takes the top level only; subfolders of the demo folder are not copied.
    for (const auto& entry : fs::directory_iterator(demo))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
    WriteFile(folder / "TUNE.MOD", SmallModule());
    // Long enough for the 1084-byte header, but with "JJJJ" where the tag belongs.
    WriteFile(folder / "JUNK.MOD", std::string(1500, 'J'));
    // The extension test below is case-sensitive, and copy_file throws if the name is already in
    // the folder.
    if (mods.empty()) return;
    for (const auto& entry : fs::directory_iterator(mods))
        if (entry.is_regular_file() && entry.path().extension() == ".mod")
            fs::copy_file(entry.path(), folder / entry.path().filename());
}

pc::PcConfig SandboxMachineConfig(const fs::path& root, const MachineOptions& options) {
    pc::PcConfig config = shell::VoxarMachineConfig();
    config.xms_free_kb = options.xms_kb;
    config.mouse_driver = options.mouse;
    // "/tmp/box/" has an empty file name after normalizing and becomes "/tmp/box".
    fs::path absolute = fs::absolute(root).lexically_normal();
    if (absolute.filename().empty()) absolute = absolute.parent_path();  // a trailing '/'
    config.drives['C'] = absolute.string();
    config.host_current_directory = (absolute / kDemoFolder).string();
    return config;
}

namespace {
constexpr std::string_view kMachinePrefix = "# voxar-monkey machine:";
}

std::string MachineLine(const MachineOptions& options) {
    return std::string(kMachinePrefix) + " --xms-kb " + std::to_string(options.xms_kb) +
           (options.mouse ? "" : " --no-mouse") + "\n";
}

MachineOptions MachineOfScript(std::string_view script) {
    MachineOptions options;
    if (script.substr(0, kMachinePrefix.size()) != kMachinePrefix) return options;
    // Looks no further than the first line, so later script text can't change the machine.
    const std::string_view line = script.substr(0, script.find('\n'));
    // The number starts 9 characters on, the length of "--xms-kb "; stoul stops at the first
    // non-digit and throws if there is no digit.
    const size_t xms = line.find("--xms-kb ");
    if (xms != std::string_view::npos)
        options.xms_kb = static_cast<uint32_t>(std::stoul(std::string(line.substr(xms + 9))));
    options.mouse = line.find("--no-mouse") == std::string_view::npos;
    return options;
}

}  // namespace voxar::monkey

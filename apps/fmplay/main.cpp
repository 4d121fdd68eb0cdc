// fmplay: the standalone player, run on the emulated PC: headless with --headless, rendered to
// files with --render or --vgm, else with the sound on the audio device and the key from the
// terminal (or a small window). A SONG argument is the file it plays.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "fmplay/fmplay_program.h"
#include "host/host_options.h"
#include "host/launch.h"
#include "host/render_run.h"
#ifdef VOXAR_DESKTOP_FRONTEND
#include "host/sdl/player_run.h"
#endif

namespace {

// The status of a run that cannot start: no terminal to read the key from and no display, or a
// song file that cannot be read (as the player's own refusals).
constexpr int kNoKeySourceStatus = 1;
constexpr int kSongUnreadableStatus = 1;

// Why the song file cannot be played from, or nothing when it can be read.
std::optional<std::string> SongUnreadable(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return std::string("it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string(std::strerror(errno));
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace voxar;
    host::OptionsRequest request{"fmplay", VOXAR_VERSION, false};
    request.player_options = true;
    host::ParsedOptions parsed = host::ParseHostOptions(argc, argv, request, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_status;

    pc::PcConfig config = host::ApplyMachineOptions(*parsed.options);
    config.program_path = "C:\\FMPLAY.EXE";
    config.host_current_directory = std::filesystem::current_path().string();
    if (const std::string& song = parsed.options->song_path; !song.empty()) {
        if (std::optional<std::string> why = SongUnreadable(song)) {
            std::fprintf(stderr, "%s: cannot read the song %s: %s\n", request.program_name.c_str(),
                         song.c_str(), why->c_str());
            return kSongUnreadableStatus;
        }
        // The program opens its one name; the host serves the file under it, read-only.
        config.served_file = {fmplay::kSongFileName, std::filesystem::absolute(song)};
    }
    const host::Program program = [](pc::Machine& machine) { fmplay::RunFmplay(machine); };
    if (parsed.options->renders())
        return host::RunRender(*parsed.options, config, program, request.program_name);
    if (parsed.options->headless)
        return host::Launch(*parsed.options, config, program, request.program_name);

    std::string error = "built without the audio frontend";
#ifdef VOXAR_DESKTOP_FRONTEND
    pc::Pc pc(config);
    if (std::optional<int> status =
            host::sdl::RunPlayer(pc, *parsed.options, program, request.program_name, error))
        return *status;
#endif
    std::fprintf(stderr, "%s: %s\n", request.program_name.c_str(), error.c_str());
    return kNoKeySourceStatus;
}

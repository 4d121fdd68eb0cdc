// fmplay: the standalone player, run on the emulated PC: headless with --headless, else with
// the sound on the audio device and the key from the terminal (or a small window).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "fmplay/fmplay_program.h"
#include "host/host_options.h"
#include "host/launch.h"
#ifdef VOXAR_DESKTOP_FRONTEND
#include "host/sdl/player_run.h"
#endif

namespace {

// The status of a run that cannot start: no terminal to read the key from and no display.
constexpr int kNoKeySourceStatus = 1;

}  // namespace

int main(int argc, char** argv) {
    using namespace voxar;
    const host::OptionsRequest request{"fmplay", VOXAR_VERSION, false};
    host::ParsedOptions parsed = host::ParseHostOptions(argc, argv, request, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_status;

    pc::PcConfig config = host::ApplyMachineOptions(*parsed.options);
    config.program_path = "C:\\FMPLAY.EXE";
    config.host_current_directory = std::filesystem::current_path().string();
    const host::Program program = [](pc::Machine& machine) { fmplay::RunFmplay(machine); };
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

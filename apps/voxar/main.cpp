// voxar: the tracker, run on the emulated PC under the frontend the host options choose.
#include <filesystem>
#include <iostream>
#include <string>

#include "host/host_options.h"
#include "host/launch.h"
#include "shell/voxar_machine.h"
#include "shell/voxar_program.h"
#ifdef VOXAR_DESKTOP_FRONTEND
#include "host/sdl/window_run.h"
#endif

// Parsed options become a base machine configuration, which VoxarMachineConfig turns into the
// tracker's own, and Launch then runs the program on it. When parsing yields no options, the
// parser's exit status ends the process before a machine is configured.
int main(int argc, char** argv) {
    using namespace voxar;
    const host::OptionsRequest request{"voxar", VOXAR_VERSION, true,
                                       pc::PcConfig{}.program_image_drive};
    host::ParsedOptions parsed = host::ParseHostOptions(argc, argv, request, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_status;

    pc::PcConfig config = shell::VoxarMachineConfig(host::ApplyMachineOptions(*parsed.options));
    config.host_current_directory = std::filesystem::current_path().string();
    // Stays default-constructed in a build without the desktop frontend, and Launch receives it
    // either way.
    host::WindowedRun windowed;
#ifdef VOXAR_DESKTOP_FRONTEND
    windowed = host::sdl::RunWindowed;
#endif
    return host::Launch(*parsed.options, config, shell::RunVoxar, request.program_name, windowed);
}

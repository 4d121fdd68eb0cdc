// voxar: the tracker, run on the emulated PC under the frontend the host options choose.
#include <iostream>
#include <string>

#include "host/host_options.h"
#include "host/launch.h"
#include "shell/voxar_program.h"

int main(int argc, char** argv) {
    using namespace voxar;
    const host::OptionsRequest request{"voxar", VOXAR_VERSION, true};
    host::ParsedOptions parsed = host::ParseHostOptions(argc, argv, request, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_status;

    pc::PcConfig config = host::ApplyMachineOptions(*parsed.options);
    // The program finds its own image (the pictures) through the path DOS gives it.
    config.program_path = std::string("C:\\") + shell::kProgramImageName;
    return host::Launch(*parsed.options, config, shell::RunVoxar, request.program_name);
}

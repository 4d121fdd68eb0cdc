#include "host/sdl/window_run.h"

#include "host/sdl/sdl_frontend.h"

namespace voxar::host::sdl {

std::optional<int> RunWindowed(pc::Pc& pc, const HostOptions& options, const Program& program,
                               const std::string& program_name, std::string& error) {
    SdlSettings settings;
    settings.window.scale = options.scale;
    settings.window.fullscreen = options.fullscreen;
    settings.window.square_pixels = options.square_pixels;
    settings.audio_latency_ms = options.audio_latency_ms;
    std::unique_ptr<SdlFrontend> frontend = SdlFrontend::Create(pc, settings, program_name, error);
    if (!frontend) return std::nullopt;
    return RunProgram(pc, *frontend, program);
}

}  // namespace voxar::host::sdl

/*
 * Runs one program on the SDL frontend and, if a figures path was given, leaves the run's counters
 * there as text. The options are copied into the frontend's settings, the frontend is created,
 * RunProgram drives it to the end, and the counters are then read from the machine and the
 * frontend. Trouble with the figures goes to stderr and leaves the exit status as it was.
 */
#include "host/sdl/window_run.h"

#include <cstdio>
#include <string>

#include "host/sdl/sdl_frontend.h"
#include "hostfs/replacement.h"

namespace voxar::host::sdl {

namespace {

// One `name value` line each: what the desktop bench and the end-to-end test read back.
std::string Figures(const pc::Pc& pc, SdlFrontend& frontend) {
    const FrontendFigures& f = frontend.figures();
    // Without an audio device these stay at their defaults, and the audio_device line reads 0 to
    // tell the two cases apart.
    AudioStats audio;
    if (frontend.audio() != nullptr) audio = frontend.audio()->stats();
    // Ample: the labels take 155 characters and ten numbers of at most 20 digits another 200. A
    // new line must still fit, or snprintf cuts the text short.
    char text[512];
    std::snprintf(
        text, sizeof text,
        "virtual_ticks %llu\nretraces %llu\nfrontend_retraces %llu\n"
        "last_retrace_tick %llu\npresents %llu\n"
        "longest_retrace_gap_us %lld\naudio_device %d\nunderruns %llu\n"
        "samples_played %llu\nsamples_dropped %llu\n",
        static_cast<unsigned long long>(pc.now()), static_cast<unsigned long long>(pc.retraces()),
        static_cast<unsigned long long>(f.retraces),
        static_cast<unsigned long long>(f.last_retrace_tick),
        static_cast<unsigned long long>(f.presents),
        static_cast<long long>(f.longest_retrace_gap.count()), frontend.audio() != nullptr ? 1 : 0,
        static_cast<unsigned long long>(audio.underruns),
        static_cast<unsigned long long>(audio.samples_played),
        static_cast<unsigned long long>(audio.samples_dropped));
    return text;
}

void WriteFigures(const std::string& path, const std::string& figures,
                  const std::string& program_name) {
    std::string error;
    auto file = hostfs::Replacement::Begin(path, error);
    if (file) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(figures.data());
        file->append({bytes, figures.size()});
        // Only a successful commit returns here; a failed Begin and a failed commit both fall
        // through to the message.
        if (file->commit(error)) return;
    }
    std::fprintf(stderr, "%s: --figures: %s\n", program_name.c_str(), error.c_str());
}

}  // namespace

std::optional<int> RunWindowed(pc::Pc& pc, const HostOptions& options, const Program& program,
                               const std::string& program_name, std::string& error) {
    SdlSettings settings;
    settings.window.scale = options.scale;
    settings.window.fullscreen = options.fullscreen;
    settings.window.square_pixels = options.square_pixels;
    settings.audio_latency_ms = options.audio_latency_ms;
    std::unique_ptr<SdlFrontend> frontend = SdlFrontend::Create(pc, settings, program_name, error);
    // The program has not started yet, so the caller can still run it another way.
    if (!frontend) return std::nullopt;
    const int status = RunProgram(pc, *frontend, program);
    if (!options.figures_path.empty())
        WriteFigures(options.figures_path, Figures(pc, *frontend), program_name);
    return status;
}

}  // namespace voxar::host::sdl

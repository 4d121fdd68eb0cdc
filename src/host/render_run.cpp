/*
 * Turns the options into open outputs, a length and a frontend, and returns the status RunProgram
 * gives. An output whose path is empty stays unset, and an early return destroys those already
 * opened.
 */
#include "host/render_run.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "host/render_frontend.h"

namespace voxar::host {

int RunRender(const HostOptions& options, const pc::PcConfig& config, const Program& program,
              const std::string& program_name) {
    auto complain = [&](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", program_name.c_str(), message.c_str());
        return kRenderFailureStatus;
    };
    RenderOutputs outputs;
    std::string error;
    if (!options.render_path.empty()) {
        outputs.audio = RenderAudio::Create(options.render_path, options.rate_hz, error);
        if (!outputs.audio) return complain(error);
    }
    if (!options.vgm_path.empty()) {
        outputs.vgm = VgmWriter::Create(options.vgm_path, error);
        if (!outputs.vgm) return complain(error);
    }
    if (!options.opl_log_path.empty()) {
        outputs.opl_log = OplLog::Create(options.opl_log_path, error);
        if (!outputs.opl_log) return complain(error);
    }
    RenderLength length;
    length.loops = options.loops;
    // Without a number of seconds `ticks` stays empty, and the frontend counts `loops` returns
    // instead.
    if (options.seconds)
        length.ticks = static_cast<pc::Tick>(std::llround(*options.seconds * pc::kPitInputHz));

    pc::Pc pc(config);
    // The frontend keeps a reference to `pc`, so `pc` is declared first and destroyed last.
    // Progress is shown only when stderr is a terminal.
    RenderFrontend frontend(pc, length, std::move(outputs), program_name,
                            isatty(STDERR_FILENO) != 0);
    return RunProgram(pc, frontend, program);
}

}  // namespace voxar::host

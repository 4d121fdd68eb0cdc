// oplrender IN.log OUT.wav [--ticks]: replays an OPL2 register log and writes mono 16-bit PCM at
// the chip's native 49716 Hz, on the chip's own scale. The samples stream to the file in blocks,
// so memory does not grow with the length; the file replaces OUT.wav only once it is complete.
// Exit status: 0 done, 1 a bad log or a file that cannot be written, 2 a bad command line.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "chips/opl2.h"
#include "host/wav_writer.h"
#include "register_log.h"

namespace {

constexpr int kFailureStatus = 1;
constexpr int kUsageErrorStatus = 2;

static_assert(voxar::oplrender::kMaxRenderSamples * 2 == voxar::host::kWavDataLimitBytes,
              "the longest render is what a WAV file holds");

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Render an OPL2 register log to a WAV file"};
    std::string in_path, out_path;
    bool ticks = false;
    app.add_option("IN", in_path, "register log")->required();
    app.add_option("OUT", out_path, "WAV file to write")->required();
    app.add_flag("--ticks", ticks, "times are PIT ticks (24 per sample) instead of samples");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e, std::cerr, std::cerr);
        return kUsageErrorStatus;
    }

    std::ifstream in(in_path);
    if (!in) {
        std::fprintf(stderr, "oplrender: cannot open %s\n", in_path.c_str());
        return kFailureStatus;
    }
    using voxar::oplrender::LogTime;
    const auto log =
        voxar::oplrender::read_register_log(in, ticks ? LogTime::kTicks : LogTime::kSamples);
    if (!log.error.empty()) {
        std::fprintf(stderr, "oplrender: %s: %s\n", in_path.c_str(), log.error.c_str());
        return kFailureStatus;
    }

    std::string error;
    auto wav = voxar::host::WavWriter::Create(
        out_path, static_cast<int>(voxar::chips::Opl2::kSampleRateHz), error);
    if (!wav) {
        std::fprintf(stderr, "oplrender: %s\n", error.c_str());
        return kFailureStatus;
    }
    voxar::oplrender::render_register_log(log, [&](std::span<const int16_t> block) {
        return wav->write_pcm(block) == voxar::host::WavWrite::kOk;
    });
    if (!wav->close(error)) {
        std::fprintf(stderr, "oplrender: %s\n", error.c_str());
        return kFailureStatus;
    }
    return 0;
}

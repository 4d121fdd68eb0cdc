// oplrender IN.log OUT.wav [--ticks]: replays an OPL2 register log and writes mono 16-bit PCM at
// the chip's native 49716 Hz, on the chip's own scale.
#include <sndfile.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>

#include "chips/opl2.h"
#include "register_log.h"

int main(int argc, char** argv) {
    CLI::App app{"Render an OPL2 register log to a WAV file"};
    std::string in_path, out_path;
    bool ticks = false;
    app.add_option("IN", in_path, "register log")->required();
    app.add_option("OUT", out_path, "WAV file to write")->required();
    app.add_flag("--ticks", ticks, "times are PIT ticks (24 per sample) instead of samples");
    CLI11_PARSE(app, argc, argv);

    std::ifstream in(in_path);
    if (!in) {
        std::fprintf(stderr, "oplrender: cannot open %s\n", in_path.c_str());
        return 1;
    }
    using voxar::oplrender::LogTime;
    const auto log =
        voxar::oplrender::read_register_log(in, ticks ? LogTime::kTicks : LogTime::kSamples);
    if (!log.error.empty()) {
        std::fprintf(stderr, "oplrender: %s: %s\n", in_path.c_str(), log.error.c_str());
        return 1;
    }
    const std::vector<int16_t> samples = voxar::oplrender::render_register_log(log);

    SF_INFO info{};
    info.samplerate = static_cast<int>(voxar::chips::Opl2::kSampleRateHz);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(out_path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "oplrender: cannot write %s: %s\n", out_path.c_str(),
                     sf_strerror(nullptr));
        return 1;
    }
    const auto count = static_cast<sf_count_t>(samples.size());
    const bool ok = sf_write_short(file, samples.data(), count) == count;
    sf_close(file);
    if (!ok) {
        std::fprintf(stderr, "oplrender: short write to %s\n", out_path.c_str());
        return 1;
    }
    return 0;
}

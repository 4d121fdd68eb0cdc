// Synthesis speed on the reference register logs, a silent chip, and the PC-speaker tone.
//   opl2_bench [log directory] [repeats, default 3]
// For each log: samples per second, the real-time ratio, and the ratio to the same replay with
// every key held off (the chip idle but fed the same writes), both measured in this run so the
// ratio travels between machines. The silent chip is asked for its samples in 70 Hz frames (710
// samples, as the emulated PC does on its main screen) against calls of 1 sample, which run
// one sample at a time. Each figure is the best of `repeats` runs, which
// keeps other load on the machine out of it as far as it can be.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "chips/opl2.h"
#include "chips/speaker.h"
#include "register_log.h"

namespace {

using voxar::chips::Opl2;
using voxar::chips::SpeakerTone;
using voxar::oplrender::RegisterLog;
using Clock = std::chrono::steady_clock;

// The log with every key-on bit (B0h bit 5, BDh bits 4..0) cleared: the same writes and the
// same replay loop with nothing sounding.
RegisterLog keys_off(RegisterLog log) {
    for (auto& w : log.writes) {
        if (w.reg >= 0xb0 && w.reg <= 0xb8) w.value &= 0xdf;
        if (w.reg == 0xbd) w.value &= 0xe0;
    }
    return log;
}

// Best samples per second over `repeats` replays of `log`.
double render_rate(const RegisterLog& log, int repeats, int64_t& sink) {
    double best = 0;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        const std::vector<int16_t> samples = voxar::oplrender::render_register_log(log);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        sink += samples[samples.size() / 2];
        best = std::max(best, static_cast<double>(samples.size()) / seconds);
    }
    return best;
}

// Best samples per second of the speaker playing a 1 kHz square wave (PIT divisor 1193) for
// `seconds`, its edges handed over in 70 Hz frames as the emulated PC does.
double speaker_rate(double seconds, int repeats, int64_t& sink) {
    constexpr uint64_t kDivisor = 1193;
    constexpr size_t kFrame = Opl2::kSampleRateHz / 70;
    const auto samples = static_cast<size_t>(seconds * Opl2::kSampleRateHz);
    std::vector<int16_t> out(kFrame);
    double best = 0;
    for (int r = 0; r < repeats; ++r) {
        SpeakerTone speaker;
        uint64_t tick = 0;
        bool level = true;
        const auto start = Clock::now();
        for (size_t done = 0; done < samples; done += kFrame) {
            const uint64_t frame_end = (done + kFrame) * SpeakerTone::kTicksPerSample;
            for (; tick < frame_end; tick += kDivisor / 2, level = !level)
                speaker.set_input(tick, level);
            speaker.generate(out);
            sink += out[0];
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, static_cast<double>(samples) / elapsed);
    }
    return best;
}

// Best samples per second of a chip left silent after a tune: instruments with feedback and
// vibrato on every channel, keys off and released to the bottom, then `seconds` of silence
// asked for in calls of `call` samples.
double idle_rate(size_t call, double seconds, int repeats, int64_t& sink) {
    Opl2 chip;
    chip.write(0x01, 0x20);
    chip.write(0xbd, 0xc0);  // deep tremolo and vibrato
    static constexpr uint8_t kOffsets[] = {0,  1,  2,  3,  4,  5,  8,  9,  10,
                                           11, 12, 13, 16, 17, 18, 19, 20, 21};
    for (const uint8_t off : kOffsets) {
        chip.write(static_cast<uint8_t>(0x20 + off), static_cast<uint8_t>(0xc1 + (off & 3)));
        chip.write(static_cast<uint8_t>(0x40 + off), 0x10);
        chip.write(static_cast<uint8_t>(0x60 + off), 0xf4);
        chip.write(static_cast<uint8_t>(0x80 + off), 0x2f);
    }
    for (uint8_t ch = 0; ch < 9; ++ch) {
        chip.write(static_cast<uint8_t>(0xc0 + ch), static_cast<uint8_t>(0x0e - (ch & 1)));
        chip.write(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(0x41 + 23 * ch));
        chip.write(static_cast<uint8_t>(0xb0 + ch), 0x31);
    }
    std::vector<int16_t> out(Opl2::kSampleRateHz);
    chip.generate(out);
    for (uint8_t ch = 0; ch < 9; ++ch)
        chip.write(static_cast<uint8_t>(0xb0 + ch), 0x11);
    chip.generate(out);  // a second: every slot released to the bottom
    out.resize(call);
    const auto samples = static_cast<size_t>(seconds * Opl2::kSampleRateHz);
    double best = 0;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        for (size_t done = 0; done < samples; done += call) {
            chip.generate(out);
            sink += out[0];
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, static_cast<double>(samples) / elapsed);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : VOXAR_OPL_LOGS;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    constexpr double kRate = Opl2::kSampleRateHz;
    int64_t sink = 0;
    std::printf("%-16s %14s %10s %14s %10s\n", "log", "samples/s", "real time", "keys-off s/s",
                "ratio");
    for (const char* name : {"g_song60", "e_chords_slides"}) {
        const std::string path = dir + "/" + name + ".log";
        std::ifstream in(path);
        const RegisterLog log =
            voxar::oplrender::read_register_log(in, voxar::oplrender::LogTime::kSamples);
        if (!in.is_open() || !log.error.empty()) {
            std::fprintf(stderr, "opl2_bench: cannot read %s %s\n", path.c_str(),
                         log.error.c_str());
            return 1;
        }
        const double rate = render_rate(log, repeats, sink);
        const double idle = render_rate(keys_off(log), repeats, sink);
        std::printf("%-16s %14.0f %9.1fx %14.0f %10.3f\n", name, rate, rate / kRate, idle,
                    rate / idle);
    }
    const double idle_frames = idle_rate(Opl2::kSampleRateHz / 70, 60.0, repeats, sink);
    const double idle_single = idle_rate(1, 10.0, repeats, sink);
    std::printf(
        "%-16s %14.0f %9.1fx %14.0f %10.3f   (silent chip: 710-sample calls; 1-sample calls)\n",
        "silent chip", idle_frames, idle_frames / kRate, idle_single, idle_frames / idle_single);
    const double speaker = speaker_rate(60.0, repeats, sink);
    std::printf("%-16s %14.0f %9.1fx\n", "speaker 1 kHz", speaker, speaker / kRate);
    return sink == 42 ? 2 : 0;  // keeps the work from being optimised away
}

// How many OPL2 samples a second the model generates, as a ratio to a trivial loop that copies
// samples through a buffer, both measured in this run (so the figures travel between machines).
//   opl2_bench [seconds of audio per case, default 20]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "chips/opl2.h"

namespace {

using voxar::chips::Opl2;
using Clock = std::chrono::steady_clock;

constexpr size_t kBlock = 512;  // samples per generate call, as a frontend's audio block

// Nine melodic voices with feedback, vibrato and tremolo, all keyed on.
void nine_voices(Opl2& chip) {
    chip.write(0x01, 0x20);
    chip.write(0xbd, 0xc0);
    static constexpr int kOffsets[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    for (int ch = 0; ch < 9; ++ch) {
        for (int op : {kOffsets[ch], kOffsets[ch] + 3}) {
            chip.write(static_cast<uint8_t>(0x20 + op), 0xe1);
            chip.write(static_cast<uint8_t>(0x40 + op), 0x10);
            chip.write(static_cast<uint8_t>(0x60 + op), 0xf3);
            chip.write(static_cast<uint8_t>(0x80 + op), 0x25);
            chip.write(static_cast<uint8_t>(0xe0 + op), static_cast<uint8_t>(ch & 3));
        }
        chip.write(static_cast<uint8_t>(0xc0 + ch), 0x0e);
        chip.write(static_cast<uint8_t>(0xa0 + ch), static_cast<uint8_t>(0x40 + 16 * ch));
        chip.write(static_cast<uint8_t>(0xb0 + ch), 0x31);
    }
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Samples per second of a loop that only moves samples: the baseline.
double copy_rate(size_t samples, int64_t& sink) {
    std::vector<int16_t> src(kBlock), dst(kBlock);
    for (size_t i = 0; i < kBlock; ++i)
        src[i] = static_cast<int16_t>(i * 37);
    const auto start = Clock::now();
    for (size_t done = 0; done < samples; done += kBlock) {
        for (size_t i = 0; i < kBlock; ++i)
            dst[i] = static_cast<int16_t>(src[i] + done);
        sink += dst[done % kBlock];
    }
    return static_cast<double>(samples) / seconds_since(start);
}

// Samples per second of the chip; `write_every` > 0 adds an F-number write that often, as a
// player's 70 Hz tick does (every write makes the chip redo its look-ahead once).
double opl2_rate(size_t samples, size_t write_every, int64_t& sink) {
    Opl2 chip;
    nine_voices(chip);
    std::vector<int16_t> out(kBlock);
    const size_t step = write_every ? write_every : kBlock;
    const auto start = Clock::now();
    uint8_t fnum = 0;
    for (size_t done = 0; done < samples;) {
        for (size_t left = kBlock; left > 0 && done < samples;) {
            const size_t n = std::min(left, step);
            chip.generate(std::span(out).first(n));
            if (write_every) chip.write(0xa4, ++fnum);
            left -= n;
            done += n;
        }
        sink += out[0];
    }
    return static_cast<double>(samples) / seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const double audio_seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const auto samples = static_cast<size_t>(audio_seconds * Opl2::kSampleRateHz);
    int64_t sink = 0;
    const double copy = copy_rate(samples * 20, sink);
    const double steady = opl2_rate(samples, 0, sink);
    const double ticking = opl2_rate(samples, 710, sink);  // 70 Hz
    const double busy = opl2_rate(samples, 2, sink);       // a write every second sample
    std::printf("baseline copy loop        %12.0f samples/s  ratio 1\n", copy);
    std::printf("OPL2, 9 voices, no writes %12.0f samples/s  ratio %.5f  (%.0fx real time)\n",
                steady, steady / copy, steady / Opl2::kSampleRateHz);
    std::printf("OPL2, a write at 70 Hz    %12.0f samples/s  ratio %.5f  (%.0fx real time)\n",
                ticking, ticking / copy, ticking / Opl2::kSampleRateHz);
    std::printf("OPL2, a write per 2 samp. %12.0f samples/s  ratio %.5f  (%.0fx real time)\n", busy,
                busy / copy, busy / Opl2::kSampleRateHz);
    return sink == 42 ? 1 : 0;  // keeps the loops from being optimised away
}

#pragma once
// The PC speaker: a cone driven between two positions by PIT channel 2's output gated by port
// 61h. The emulated PC hands over every change of that input with its PIT tick; this model turns
// the square wave into band-limited samples at the OPL2's rate (one sample = 24 ticks):
// the input is integrated exactly over quarter-sample slices (6 ticks), low-passed below 20 kHz by
// a windowed-sinc filter at that 4x rate and decimated, then a gentle high-pass takes the DC out
// as a real cone's suspension does, so a constant input settles to silence without a click.
#include <array>
#include <cstdint>
#include <deque>
#include <span>

namespace voxar::chips {

class SpeakerTone {
  public:
    static constexpr uint32_t kTicksPerSample = 24;
    static constexpr uint32_t kOversampling = 4;
    static constexpr size_t kTaps = 48;

    SpeakerTone();

    // The input (true = the cone pushed out) from this tick on. Ticks never decrease and never lie
    // before the first sample not yet generated.
    void set_input(uint64_t tick, bool high);
    // The next out.size() samples.
    void generate(std::span<int16_t> out);

  private:
    struct Change {
        uint64_t tick;
        bool high;
    };
    float slice_level(uint64_t start, uint64_t end);

    std::deque<Change> changes_;
    bool level_ = false;
    uint64_t next_sample_ = 0;
    std::array<float, kTaps> taps_{};
    std::array<float, kTaps> history_{};
    size_t history_at_ = 0;
    float dc_in_ = 0, dc_out_ = 0;
};

}  // namespace voxar::chips

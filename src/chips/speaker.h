#pragma once
// The PC speaker: a cone driven between two positions by PIT channel 2's output gated by port
// 61h. The emulated PC hands over every change of that input with its PIT tick; this model turns
// the square wave into band-limited samples at the OPL2's rate (one sample = 24 ticks): the input
// integrated over quarter-sample slices (6 ticks) and low-passed below 20 kHz by a windowed-sinc
// filter at that 4x rate, decimated, then a gentle high-pass takes the DC out as a real cone's
// suspension does, so a constant input settles to silence without a click.
// Since the input only ever steps, the filter is applied as the sum of its step responses: the
// level before the filter's window plus, for each change inside it, the change times the
// response to a step at that tick. The changes wait in a fixed ring, so nothing is allocated
// while rendering.
#include <array>
#include <cstdint>
#include <span>

namespace voxar::chips {

class SpeakerTone {
  public:
    static constexpr uint32_t kTicksPerSample = 24;
    static constexpr uint32_t kOversampling = 4;
    static constexpr size_t kTaps = 48;
    static constexpr uint32_t kSliceTicks = kTicksPerSample / kOversampling;
    static constexpr uint32_t kWindowTicks = kTaps * kSliceTicks;  // the filter's reach, 288
    // Changes that can wait between two renders. The emulated PC renders at least once a frame;
    // a tone toggling faster than this holds lose their latest pulse, not the level after it.
    static constexpr size_t kMaxPendingChanges = 4096;

    SpeakerTone();

    // The input (true = the cone pushed out) from this tick on. Ticks never decrease and never lie
    // before the first sample not yet generated.
    void set_input(uint64_t tick, bool high);
    // The next out.size() samples.
    void generate(std::span<int16_t> out);

  private:
    struct Change {
        uint64_t tick;
        float step;  // level after minus level before: -1, 0 or +1
    };
    const Change& pending(size_t k) const { return ring_[(head_ + k) % kMaxPendingChanges]; }

    std::array<Change, kMaxPendingChanges> ring_{};
    size_t head_ = 0, count_ = 0;
    bool last_level_ = false;  // the level after the newest change
    float base_level_ = 0;     // the level before the oldest change still in the window
    uint64_t next_sample_ = 0;
    // Filter output for a unit step at each tick of the window, oldest tick first.
    std::array<float, kWindowTicks> step_response_{};
    float dc_in_ = 0, dc_out_ = 0;
};

}  // namespace voxar::chips

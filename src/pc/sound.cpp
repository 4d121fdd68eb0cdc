#include "pc/sound.h"

#include <algorithm>
#include <cmath>

namespace voxar::pc {

void Sound::write_opl_data(Tick now, uint8_t value) {
    render_to(now);
    opl_.write(opl_address_, value);
    if (opl_observer_) opl_observer_(now, opl_address_, value);
}

namespace {

// Whether generating more samples can change the status byte. Only the timers set its flags, and
// they count in generated samples; with both flags clear, neither timer started nor counting
// (nor the test bit that steps them every cycle), no overflow on its way, the status stays as it
// is however far the chip runs. The players poll it six times after every register index, so
// they need not cut the synthesis into a piece per read.
bool StatusMayChange(const chips::Opl2State& s) {
    return s.t1_flag || s.t2_flag || s.t1_overflow || s.t2_overflow || s.t1_start ||
           s.t1_start_hist != 0 || s.t2_start_hist != 0 || (s.timer_control & 0x03) != 0 ||
           (s.test & 0x02) != 0;
}

}  // namespace

uint8_t Sound::read_opl_status(Tick now) {
    if (StatusMayChange(opl_.state())) render_to(now);  // the timers count in generated samples
    return opl_.read_status();
}

void Sound::set_speaker_input(Tick tick, bool high) {
    speaker_.set_input(tick, high);
}

void Sound::render_to(Tick now) {
    flush_speaker_edges_(now);
    uint64_t target = now / kTicksPerOplSample;
    if (target <= samples_rendered_) return;
    size_t n = static_cast<size_t>(target - samples_rendered_);
    fm_scratch_.resize(n);
    speaker_scratch_.resize(n);
    opl_.generate(fm_scratch_);
    speaker_.generate(speaker_scratch_);
    samples_rendered_ = target;
    if (!keep_samples_) return;
    pending_.reserve(pending_.size() + n);
    for (size_t i = 0; i < n; ++i) {
        // Half scale for the sum leaves room for nine loud FM channels plus the speaker; what
        // still exceeds it is bent softly rather than clipped.
        float x = (static_cast<float>(fm_scratch_[i]) + static_cast<float>(speaker_scratch_[i])) /
                  65536.0f;
        if (x > 0.75f || x < -0.75f) {
            float sign = x < 0 ? -1.0f : 1.0f;
            float over = std::fabs(x) - 0.75f;
            x = sign * (0.75f + 0.25f * std::tanh(over / 0.25f));
        }
        pending_.push_back(x);
    }
}

std::vector<float> Sound::take_samples() {
    std::vector<float> out;
    out.swap(pending_);
    return out;
}

}  // namespace voxar::pc

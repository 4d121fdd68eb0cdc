#include "pc/sound.h"

#include <span>

namespace voxar::pc {

void Sound::write_opl_data(Tick now, uint8_t value) {
    render_to(now);
    opl_.write(opl_address_, value);
    ++opl_writes_;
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

bool Sound::opl_status_steady() const {
    return !StatusMayChange(opl_.state());
}

uint8_t Sound::read_opl_status(Tick now) {
    if (StatusMayChange(opl_.state())) render_to(now);  // the timers count in generated samples
    return opl_.read_status();
}

void Sound::set_speaker_input(Tick tick, bool high) {
    ++speaker_changes_;
    if (!sink_) speaker_.set_input(tick, high);
}

void Sound::render_to(Tick now) {
    flush_speaker_edges_(now);
    uint64_t target = now / kTicksPerOplSample;
    if (target <= samples_rendered_) return;
    const auto n = static_cast<size_t>(target - samples_rendered_);
    samples_rendered_ = target;
    if (sink_) {
        opl_.run_timers_only(n);  // the status byte still follows the timers
        return;
    }
    // Without a taker the samples are still generated (the chips' state moves on) but not kept.
    const size_t at = keep_samples_ ? pending_.size() : 0;
    pending_.fm.resize(at + n);
    pending_.speaker.resize(at + n);
    opl_.generate(std::span<int16_t>(pending_.fm).subspan(at, n));
    speaker_.generate(std::span<int16_t>(pending_.speaker).subspan(at, n));
    if (!keep_samples_) {
        pending_.fm.clear();
        pending_.speaker.clear();
    }
}

// A copy of the exact size, so the queue keeps its room: it would otherwise grow again from
// nothing after every take, a reallocation at a time.
ChipSamples Sound::take_samples() {
    ChipSamples out;
    out.fm.assign(pending_.fm.begin(), pending_.fm.end());
    out.speaker.assign(pending_.speaker.begin(), pending_.speaker.end());
    pending_.fm.clear();
    pending_.speaker.clear();
    return out;
}

}  // namespace voxar::pc

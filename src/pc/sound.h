#pragma once
// The sound hardware on the emulated PC's ports: the OPL2 at 388h/389h and the PC speaker
// (PIT channel 2 gated by port 61h). Every change arrives with its tick; the chips render up to
// that instant before it is applied, so the output is sample-accurate whatever the host does.
// Both chips' samples run at the OPL2's native rate (one sample = 24 ticks) and wait for the
// frontend to take them; how they are mixed for the host's ears is the frontend's business.
#include <cstdint>
#include <functional>
#include <vector>

#include "chips/opl2.h"
#include "chips/speaker.h"
#include "pc/timing.h"

namespace voxar::pc {

// What the chips sounded since the last take, sample for sample: the OPL2's DAC words and the
// speaker tone, each on its own full 16-bit scale.
struct ChipSamples {
    std::vector<int16_t> fm, speaker;
    size_t size() const { return fm.size(); }
    bool empty() const { return fm.empty(); }
};

class Sound {
  public:
    using OplWriteObserver = std::function<void(Tick tick, uint8_t reg, uint8_t value)>;

    explicit Sound(std::function<void(Tick)> flush_speaker_edges)
        : flush_speaker_edges_(std::move(flush_speaker_edges)) {}

    void write_opl_address(uint8_t reg) { opl_address_ = reg; }
    void write_opl_data(Tick now, uint8_t value);
    uint8_t read_opl_status(Tick now);
    // Whether the status byte stays as it is however far the chip runs, until the next register
    // write: then reading it again and again is the same read, without catching the chip up.
    bool opl_status_steady() const;
    uint8_t opl_status() const { return opl_.read_status(); }

    void set_speaker_input(Tick tick, bool high);

    // Renders every whole sample that ends at or before tick `now`.
    void render_to(Tick now);

    // The samples at 49716 Hz waiting for the frontend; taking them empties the queue.
    ChipSamples take_samples();
    uint64_t samples_rendered() const { return samples_rendered_; }

    void set_opl_write_observer(OplWriteObserver observer) { opl_observer_ = std::move(observer); }
    // Headless runs that capture no audio need not keep it.
    void set_keep_samples(bool keep) { keep_samples_ = keep; }
    // A recording sink in place of the chips, set before the machine runs: the writes reach the
    // OPL2's registers and the observer, the timers and the status byte run as they would, the
    // samples are counted, but none is synthesized (take_samples stays empty). What the program
    // can observe is the same as with synthesis; only the sound is missing.
    void set_recording_sink(bool sink) { sink_ = sink; }
    bool recording_sink() const { return sink_; }
    // What reached the chips: OPL2 data writes and speaker input changes.
    uint64_t opl_writes() const { return opl_writes_; }
    uint64_t speaker_changes() const { return speaker_changes_; }

  private:
    chips::Opl2 opl_;
    chips::SpeakerTone speaker_;
    std::function<void(Tick)> flush_speaker_edges_;
    OplWriteObserver opl_observer_;
    uint8_t opl_address_ = 0;
    uint64_t samples_rendered_ = 0;
    bool keep_samples_ = true;
    bool sink_ = false;
    uint64_t opl_writes_ = 0, speaker_changes_ = 0;
    ChipSamples pending_;
};

}  // namespace voxar::pc

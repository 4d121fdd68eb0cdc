#pragma once
// The standalone player's render: no window, no audio device and no input; the virtual clock
// runs free from power-on until the render's end, and the song goes to a sound file, a VGM file
// and an OPL2 log. The end is a fixed length, or a number of returns of the order walk to its
// restart position (learnt from the program, host/play_position_query.h) and a tail for the
// release, or the cap when the song never comes back.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "host/host_frontend.h"
#include "host/opl_log.h"
#include "host/play_position_query.h"
#include "host/progress_line.h"
#include "host/render_audio.h"
#include "host/vgm_writer.h"
#include "pc/pc.h"

namespace voxar::host {

// The release heard after the last return, and the longest a render waits for its returns.
inline constexpr pc::Tick kRenderTailTicks = 2ull * pc::kPitInputHz;
inline constexpr pc::Tick kRenderCapTicks = 30ull * 60 * pc::kPitInputHz;
// The exit status of a render whose output could not be written.
inline constexpr int kRenderFailureStatus = 2;

struct RenderLength {
    std::optional<pc::Tick> ticks;  // a fixed length; nothing: after `loops` returns
    int loops = 1;
};

struct RenderOutputs {
    std::optional<RenderAudio> audio;
    std::optional<VgmWriter> vgm;
    std::optional<OplLog> opl_log;
};

class RenderFrontend final : public HostFrontend {
  public:
    RenderFrontend(pc::Pc& pc, RenderLength length, RenderOutputs outputs, std::string program_name,
                   bool show_progress);
    RenderFrontend(const RenderFrontend&) = delete;
    RenderFrontend& operator=(const RenderFrontend&) = delete;

    void on_retrace(uint64_t index) override;
    void on_text(pc::TextStream stream, std::string_view text) override;
    int finish(int status) override;

  private:
    void follow_song();
    void record(pc::Tick tick, uint8_t reg, uint8_t value);
    void report(const std::string& message);
    void discard_outputs();

    pc::Pc& pc_;
    RenderLength length_;
    RenderOutputs outputs_;
    std::string program_name_;
    std::optional<ProgressLine> progress_;
    pc::Tick end_;  // moves from the cap to the last return's tail once that is known
    bool looped_ = false;
    uint16_t entries_seen_ = 0;
    uint16_t returns_seen_ = 0;
    std::string song_name_;
    bool failed_ = false;
};

}  // namespace voxar::host

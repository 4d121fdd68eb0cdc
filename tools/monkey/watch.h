#pragma once
// The headless frontend under watch: the script comes in parts from a feed (the monkey's next
// event, or a whole script), each part on a headless frontend of its own, started at the very
// instant the previous one ran out, so the parts run exactly as the one script they add up to.
// Meanwhile it looks for what must never happen: a fault the machine refused, a program that
// stops reading the keyboard and the mouse, an end other than the quit.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/headless_frontend.h"
#include "pc/pc.h"

namespace voxar::monkey {

struct Finding {
    std::string kind;    // "fault", "hang", "exit"
    std::string detail;  // one line for people
};

// No call to the keyboard service or the mouse driver for this long is a hang (the play screens
// read the keyboard every pass, so they need no exception).
inline constexpr pc::Tick kHangTicks = 60ull * pc::kPitInputHz;

class Watch final : public host::HostFrontend {
  public:
    // The next part of the script; none when the script ends there.
    using Feed = std::function<std::optional<std::string>()>;

    // `heartbeat`, when given, follows the retrace count (for a watchdog on another thread).
    Watch(pc::Pc& pc, Feed feed, std::atomic<uint64_t>* heartbeat = nullptr);

    void before_program() override { next_part(); }
    void on_retrace(uint64_t index) override;
    void on_video_mode(uint8_t mode) override { modes_.push_back(mode); }
    void on_text(pc::TextStream stream, std::string_view text) override;
    int finish(int status) override;

    const pc::Pc& machine() const { return pc_; }
    const std::optional<Finding>& finding() const { return finding_; }
    // The program ended through its quit: back to text mode by way of mode 6, status 0.
    bool quit() const { return quit_; }
    // Whether the program called the mouse driver during the last frame.
    bool reads_mouse() const { return reads_mouse_; }
    uint64_t retraces() const { return retraces_; }
    const std::string& text() const { return text_; }

  private:
    void next_part();
    void check();
    [[noreturn]] void found(std::string kind, std::string detail);

    pc::Pc& pc_;
    Feed feed_;
    std::atomic<uint64_t>* heartbeat_;
    std::unique_ptr<host::HeadlessFrontend> part_;
    std::optional<Finding> finding_;
    std::vector<uint8_t> modes_;
    std::string text_;
    bool stopped_ = false;  // the feed ran out or a finding stopped the machine
    bool quit_ = false;
    bool reads_mouse_ = true;
    uint64_t mouse_calls_ = 0;
    uint64_t polls_ = 0;
    pc::Tick last_poll_ = 0;
    uint64_t retraces_ = 0;
};

}  // namespace voxar::monkey

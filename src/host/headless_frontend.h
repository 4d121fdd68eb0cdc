#pragma once
// The headless frontend: no window and no audio device; the virtual clock runs free. Input comes
// from a parsed script, frames go to PNG files on request, and the sound can be captured as a WAV
// file and as an OPL2 register log. The same script gives the same files, byte for byte.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/audio_capture.h"
#include "host/host_frontend.h"
#include "host/opl_log.h"
#include "host/script.h"
#include "pc/pc.h"

namespace voxar::host {

struct HeadlessCaptures {
    std::optional<AudioCapture> audio;
    std::optional<OplLog> opl_log;
};

struct HeadlessOutput {
    std::FILE* out = stdout;  // the program's standard output
    std::FILE* err = stderr;  // its standard error and the frontend's own messages
    std::string program_name = "voxar";
};

// How long `wait idle` waits for the program to poll for input: 10 minutes of virtual time.
inline constexpr pc::Tick kIdleWaitLimitTicks = 600ull * pc::kPitInputHz;
// The exit status of a run the frontend could not complete (a capture failed, wait idle timed out).
inline constexpr int kHostFailureStatus = 2;

class HeadlessFrontend final : public HostFrontend {
  public:
    HeadlessFrontend(pc::Pc& pc, std::vector<Command> commands, HeadlessCaptures captures = {},
                     HeadlessOutput output = {});
    HeadlessFrontend(const HeadlessFrontend&) = delete;
    HeadlessFrontend& operator=(const HeadlessFrontend&) = delete;

    void before_program() override;
    void on_retrace(uint64_t index) override;
    void on_text(pc::TextStream stream, std::string_view text) override;
    int finish(int status) override;

  private:
    struct IdleWait {
        int line = 0;
        uint64_t polls_at_start = 0;
        pc::Tick deadline = 0;
    };

    // Runs commands at the current instant until one makes time pass; stops the machine when the
    // script says quit or has run out.
    void run_commands();
    // Returns true when the command starts a wait.
    bool run(const Command& command);
    [[noreturn]] void fail(int line, const std::string& message);
    // A capture that cannot go on ends the run, with its message, once.
    void check_captures();
    [[noreturn]] void stop(const std::string& message);
    void report(const std::string& message);

    pc::Pc& pc_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    std::optional<uint64_t> resume_at_retrace_;
    std::optional<IdleWait> idle_wait_;
    HeadlessCaptures captures_;
    HeadlessOutput output_;
    bool failed_ = false;
};

}  // namespace voxar::host

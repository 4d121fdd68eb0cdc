/*
 * Plays a parsed script against the emulated PC, with the retrace callback as its clock. Commands
 * run back to back at one instant until one starts a wait; later retraces check that wait and then
 * pick up the list where it stopped. Each retrace also drains the captures. The frontend ends a
 * run early by throwing pc::MachineStopped, and failures leave a flag behind that finish() turns
 * into the exit status after it has closed the captures.
 */
#include "host/headless_frontend.h"

#include <cinttypes>
#include <type_traits>
#include <utility>

#include "host/png_writer.h"
#include "host/shown_text.h"
#include "pc/bios_keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/unwind.h"

namespace voxar::host {

namespace {
constexpr uint32_t kScreenBytes = kScreenWidth * kScreenHeight;  // mode 13h: one byte a pixel
}

HeadlessFrontend::HeadlessFrontend(pc::Pc& pc, std::vector<Command> commands,
                                   HeadlessCaptures captures, HeadlessOutput output)
    : pc_(pc),
      commands_(std::move(commands)),
      captures_(std::move(captures)),
      output_(std::move(output)) {
    // Nobody would collect the samples without an audio capture, so the device is told not to keep
    // them.
    if (!captures_.audio) pc_.sound().set_keep_samples(false);
    if (captures_.opl_log) captures_.opl_log->attach(pc_.sound());
}

void HeadlessFrontend::before_program() {
    run_commands();
}

void HeadlessFrontend::on_retrace(uint64_t index) {
    // Comes before the early return below, so the captures are drained during an idle wait too.
    check_captures();
    if (idle_wait_) {
        // Only polls made since the wait began count, so earlier ones cannot end it.
        if (pc_.keyboard().idle_polls() > idle_wait_->polls_at_start) {
            // The program sits waiting for input: give it one more frame to settle.
            resume_at_retrace_ = index + 1;
            idle_wait_.reset();
        } else if (pc_.now() >= idle_wait_->deadline) {
            fail(idle_wait_->line,
                 "wait idle: the program did not poll for input within 10 minutes of virtual "
                 "time");
        }
        return;
    }
    if (resume_at_retrace_ && index >= *resume_at_retrace_) {
        resume_at_retrace_.reset();
        run_commands();
    }
}

// next_ moves on before the command runs, so after a wait the script resumes with the following
// command. An empty script stops the machine in before_program().
void HeadlessFrontend::run_commands() {
    while (next_ < commands_.size()) {
        if (run(commands_[next_++])) return;
    }
    throw pc::MachineStopped{};  // the script has run out
}

bool HeadlessFrontend::run(const Command& command) {
    return std::visit(
        [&](const auto& action) -> bool {
            using T = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<T, WaitFrames>) {
                if (action.frames == 0) return false;
                // With 100 retraces done, a wait of 3 resumes at the first retrace whose index is
                // 103 or more.
                resume_at_retrace_ = pc_.retraces() + action.frames;
                return true;
            } else if constexpr (std::is_same_v<T, WaitIdle>) {
                idle_wait_ = IdleWait{command.line, pc_.keyboard().idle_polls(),
                                      pc_.now() + kIdleWaitLimitTicks};
                return true;
            } else if constexpr (std::is_same_v<T, MovePointer>) {
                // The driver's virtual screen is 640 x 400: twice the mode 13h pixel position.
                pc_.mouse().move_to(2 * action.x, 2 * action.y);
                return false;
            } else if constexpr (std::is_same_v<T, SetButton>) {
                pc_.mouse().set_button(action.button, action.down);
                return false;
            } else if constexpr (std::is_same_v<T, PressKey>) {
                pc_.keyboard().queue_key(action.key);
                return false;
            } else if constexpr (std::is_same_v<T, TakeShot>) {
                std::string error;
                auto screen =
                    std::as_const(pc_.memory()).view(pc::Memory::kScreenBase, kScreenBytes);
                if (!WriteIndexedPng(action.path, screen, kScreenWidth, kScreenHeight,
                                     pc_.vga().palette(), error)) {
                    // The name comes from the script: quoted short and printable.
                    const std::string shown = ShownText(action.path);
                    // The search goes on behind the inserted text, so a quoted form that contains
                    // the path itself is not replaced again without end.
                    for (size_t at = error.find(action.path); at != std::string::npos;
                         at = error.find(action.path, at + shown.size()))
                        error.replace(at, action.path.size(), shown);
                    fail(command.line, "shot: " + error);
                }
                return false;
            } else {
                // A new kind of command fails to compile here until it gets a branch of its own.
                static_assert(std::is_same_v<T, Quit>);
                throw pc::MachineStopped{};
            }
        },
        command.action);
}

void HeadlessFrontend::fail(int line, const std::string& message) {
    stop("script line " + std::to_string(line) + ": " + message);
}

void HeadlessFrontend::report(const std::string& message) {
    std::fprintf(output_.err, "%s: %s\n", output_.program_name.c_str(), message.c_str());
    failed_ = true;
}

void HeadlessFrontend::stop(const std::string& message) {
    report(message);
    throw pc::MachineStopped{};
}

namespace {

std::string FullMessage(uint64_t samples) {
    uint64_t seconds = samples / static_cast<uint64_t>(kOutputSampleRateHz);
    char duration[32];
    // 180,000,000 samples at 48000 Hz are 3750 seconds, shown as 1:02:30.
    std::snprintf(duration, sizeof duration, "%" PRIu64 ":%02u:%02u", seconds / 3600,
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return "the WAV file is full: its 32-bit sizes hold at most " + std::to_string(samples) +
           " samples (" + duration +
           " at 48000 Hz), which it keeps; the capture and the run stop there";
}

}  // namespace

// A failed write ends the run at once; finish() then reports it, as the file is given up.
void HeadlessFrontend::check_captures() {
    bool write_failed = false;
    if (captures_.audio) {
        WavWrite state = captures_.audio->take(pc_.sound(), pc_.now());
        // stop() throws, so a full file leaves the function here and reports its message now, not
        // in finish().
        if (state == WavWrite::kFull) stop(FullMessage(captures_.audio->sample_limit()));
        write_failed = state == WavWrite::kFailed;
    }
    if (captures_.opl_log && captures_.opl_log->failed()) write_failed = true;
    if (write_failed) {
        failed_ = true;
        throw pc::MachineStopped{};
    }
}

void HeadlessFrontend::on_text(pc::TextStream stream, std::string_view text) {
    std::FILE* to = stream == pc::TextStream::kStandardError ? output_.err : output_.out;
    std::fwrite(text.data(), 1, text.size(), to);
}

int HeadlessFrontend::finish(int status) {
    // Read once so that both captures end at the same tick.
    pc::Tick end = pc_.now();
    std::string error;
    if (captures_.audio) {
        // A file that filled up during the run has already been reported by check_captures(); only
        // one that fills with these last samples needs the message here.
        bool was_full = captures_.audio->full();
        if (!captures_.audio->finish(pc_.sound(), end, error)) {
            report(error);
        } else if (!was_full && captures_.audio->full()) {
            report(FullMessage(captures_.audio->sample_limit()));
        }
    }
    // Runs even when the audio capture has failed, so one lost file does not cost the other.
    if (captures_.opl_log && !captures_.opl_log->finish(pc_.sound(), end, error)) report(error);
    captures_.audio.reset();
    captures_.opl_log.reset();
    std::fflush(output_.out);
    std::fflush(output_.err);
    // A failure outranks whatever status the program ended with.
    return failed_ ? kHostFailureStatus : status;
}

}  // namespace voxar::host

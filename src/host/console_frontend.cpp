/*
 * Ties the emulated machine to a terminal: each retrace is held back to real time and the
 * program's text is passed straight through. A key wait or the picture mode leads to one exit that
 * prints the reason, sets a flag and stops the machine by exception; finish() then turns the flag
 * into the exit status.
 */
#include "host/console_frontend.h"

#include <thread>

#include "host/no_display.h"
#include "pc/bios_keyboard.h"
#include "pc/unwind.h"

namespace voxar::host {

ConsoleFrontend::ConsoleFrontend(pc::Pc& pc, std::string program_name, std::string no_window_reason)
    : pc_(pc),
      program_name_(std::move(program_name)),
      no_window_reason_(std::move(no_window_reason)) {
    pc_.sound().set_keep_samples(false);  // there is no audio device to play them on
}

void ConsoleFrontend::on_retrace(uint64_t) {
    // A program waiting for a key here would wait for ever: no key can come.
    if (pc_.keyboard().idle_polls() > 0) end_for_want_of_a_window();
    Pacer::Clock::time_point now = Pacer::Clock::now();
    Pacer::Clock::time_point wake = pacer_.wake_time(pc_.now(), now);
    // A run that is behind real time skips the sleep and goes on at once.
    if (wake > now) std::this_thread::sleep_until(wake);
}

void ConsoleFrontend::on_video_mode(uint8_t mode) {
    if (mode == kPictureMode) end_for_want_of_a_window();
}

void ConsoleFrontend::end_for_want_of_a_window() {
    // Flushed first so that the program's own text comes before the message on a shared terminal.
    std::fflush(stdout);
    std::fputs(NoDisplayMessage(program_name_, no_window_reason_).c_str(), stderr);
    stopped_for_picture_ = true;
    throw pc::MachineStopped{};
}

void ConsoleFrontend::on_text(pc::TextStream stream, std::string_view text) {
    std::FILE* to = stream == pc::TextStream::kStandardError ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

int ConsoleFrontend::finish(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    return stopped_for_picture_ ? kNoDisplayStatus : status;
}

}  // namespace voxar::host

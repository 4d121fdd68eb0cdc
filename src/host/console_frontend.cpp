#include "host/console_frontend.h"

#include <thread>

namespace voxar::host {

ConsoleFrontend::ConsoleFrontend(pc::Pc& pc) : pc_(pc) {
    pc_.sound().set_keep_samples(false);  // there is no audio device to play them on
}

void ConsoleFrontend::on_retrace(uint64_t) {
    Pacer::Clock::time_point now = Pacer::Clock::now();
    Pacer::Clock::time_point wake = pacer_.wake_time(pc_.now(), now);
    if (wake > now) std::this_thread::sleep_until(wake);
}

void ConsoleFrontend::on_text(pc::TextStream stream, std::string_view text) {
    std::FILE* to = stream == pc::TextStream::kStandardError ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

int ConsoleFrontend::finish(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

}  // namespace voxar::host

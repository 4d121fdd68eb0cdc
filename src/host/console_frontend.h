#pragma once
// The plain real-time frontend, for runs that have no window: the program runs at the speed of a
// real PC and its text goes to the terminal. It has no input and shows no picture, so the run
// ends (status 1, with a message that says why and what to do) when the program sets the
// picture mode or waits for a key; a program that ends by itself in text mode keeps its own
// status.
#include <cstdio>
#include <string>

#include "host/host_frontend.h"
#include "host/pacer.h"
#include "pc/pc.h"

namespace voxar::host {

class ConsoleFrontend final : public HostFrontend {
  public:
    // `no_window_reason` says why there is no window (SDL's reason, or that the build has none).
    ConsoleFrontend(pc::Pc& pc, std::string program_name, std::string no_window_reason);

    void on_retrace(uint64_t index) override;
    void on_video_mode(uint8_t mode) override;
    void on_text(pc::TextStream stream, std::string_view text) override;
    int finish(int status) override;

  private:
    [[noreturn]] void end_for_want_of_a_window();

    pc::Pc& pc_;
    Pacer pacer_;
    std::string program_name_;
    std::string no_window_reason_;
    bool stopped_for_picture_ = false;
};

}  // namespace voxar::host

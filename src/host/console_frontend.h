#pragma once
// The plain real-time frontend: the program runs at the speed of a real PC, its text goes to the
// terminal, and the picture and sound are not shown (the window frontend does that). It has no
// input of its own; it ends when the program does.
#include <cstdio>

#include "host/host_frontend.h"
#include "host/pacer.h"
#include "pc/pc.h"

namespace voxar::host {

class ConsoleFrontend final : public HostFrontend {
  public:
    explicit ConsoleFrontend(pc::Pc& pc);

    void on_retrace(uint64_t index) override;
    void on_text(pc::TextStream stream, std::string_view text) override;
    int finish(int status) override;

  private:
    pc::Pc& pc_;
    Pacer pacer_;
};

}  // namespace voxar::host

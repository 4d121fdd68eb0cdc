#pragma once
// One screen or dialog of the tracker in this process: the real start-up, then the test's routine
// in the place of the main loop, driven by a headless script whose shots land in a scratch
// folder. The routine gets the program's state, so a test sees what the screen set.
#include <cstdint>
#include <functional>
#include <string>

#include "host/test_files.h"
#include "pc/pc.h"
#include "screen_text.h"
#include "shell/voxar_program.h"

namespace voxar::shell::testing {

class ScreenRun {
  public:
    // `shot NAME` lines of the script write NAME into the run's own folder.
    // The screen the test shows, with the program's state (the playback engine left out).
    using ScreenUnderTest = std::function<void(pc::Machine&, state::AppState&)>;
    ScreenRun(const std::string& script, const ScreenUnderTest& screen);
    int status() const { return status_; }
    // A shot the script took; an empty screen (and a test failure) when it is missing.
    Screen shot(const std::string& name) const;
    // The machine as the run left it.
    const pc::Pc& pc() const { return pc_; }
    pc::Pc& pc() { return pc_; }

  private:
    host::testing::ScratchFolder folder_;
    pc::Pc pc_;
    int status_ = -1;
};

// The 320 x 200 picture in the buffer at the segment (the main or the widget picture).
Screen PictureAt(const pc::Pc& pc, uint16_t segment);
// Both pictures as the start-up decodes them from the program image.
struct Pictures {
    Screen main, widget;
};
Pictures StartUpPictures();

}  // namespace voxar::shell::testing

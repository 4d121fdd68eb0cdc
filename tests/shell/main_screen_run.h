#pragma once
// Running the tracker for its main-screen tests: script lines for the clicks a user makes, the
// real executable run headless in a scratch folder, and runs in this process on a Pc of our own
// with a look into its memory between the parts of the script.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/parts_run.h"
#include "host/test_files.h"
#include "pc/pc.h"
#include "screen_text.h"

namespace voxar::shell::testing {

// ---- Script lines ----------------------------------------------------------------------------
// The zones are written out from the screen's own numbers, not taken from the program's layout,
// so that a zone moved by mistake shows up here.
inline constexpr int kUp = 0;
inline constexpr int kDown = 1;
// The panel rows, top to bottom, each 11 lines high.
enum PanelRow : int {
    kPosition = 0,
    kLength,
    kPattern,
    kPatternCount,
    kRestart,
    kInstrument,
    kInstrumentCount,
    kVoices,
    kDgVoice
};

// A `click` at the point, then a wait until the program polls for input again; the others
// click the middle of their zone.
std::string Click(int x, int y);
std::string ClickArrow(int row, int arrow, int times = 1);
std::string ClickDevice(int device);                    // 1 SPK .. 6 GUS
std::string ClickMenu(int row, int column);             // item 5 row + column
std::string HoldArrow(int row, int arrow, int frames);  // press, hold for frames, release
// Parks the pointer in the bottom-right corner, where it is drawn as one pixel, and waits.
std::string Settle();
std::string Shot(const std::string& name);
// In the file selector: a click on the name box, the name typed (the selector adds the mask's
// extension at Enter), then OK.
std::string InSelector(const std::string& typed);

// ---- The real executable ---------------------------------------------------------------------
class BinaryRun {
  public:
    // Runs voxar --headless with the script and the extra arguments in a fresh scratch folder.
    explicit BinaryRun(const std::string& script, const std::string& arguments = "");
    int status() const { return status_; }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }
    // A shot the script took; an empty screen (and a test failure) when it is missing.
    Screen shot(const std::string& name) const;

  private:
    host::testing::ScratchFolder folder_;
    int status_ = -1;
    std::string out_, err_;
};

// ---- In this process -------------------------------------------------------------------------
// The machine voxar runs on, with its program image.
pc::PcConfig VoxarConfig(uint32_t xms_kb = 16384);

// One part of a run: its script runs to the end, then `then` runs at that instant with the
// machine, before the next part's script starts.
using Part = host::testing::Part;
struct InProcessRun {
    int status = -1;
    std::string out;  // what the program wrote in text mode
};
InProcessRun RunInProcess(pc::Pc& pc, std::vector<Part> parts);

// The linear address of the song area: the program's block, the only one the XMS driver gave.
uint32_t SongAddress(pc::Pc& pc);
inline constexpr uint32_t kSongAreaSize = 16660;  // the pattern area follows it

}  // namespace voxar::shell::testing

// The standalone player over any song file: its loader, then the engine playing what it loaded
// for a few virtual frames until the frontend stops the machine. A file it refuses ends it
// through DOS with a message; either way the run must end without a fault.
#include <cstdint>
#include <string_view>

#include "fmplay/fmplay_program.h"
#include "fuzz_machine.h"
#include "pc/frontend.h"
#include "pc/unwind.h"

namespace {

// Retraces of play per input (70 a virtual second): long enough for the engine to walk a few
// rows of a fast song, short enough to keep the executions many.
constexpr uint64_t kRetracesOfPlay = 8;

class StopAfterFrames final : public voxar::pc::Frontend {
  public:
    void on_retrace(uint64_t /*index*/) override {
        if (++seen_ >= kRetracesOfPlay) throw voxar::pc::MachineStopped{};
    }
    void on_text(voxar::pc::TextStream /*stream*/, std::string_view /*text*/) override {}

  private:
    uint64_t seen_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.write(voxar::fmplay::kSongFileName, data, size);
    StopAfterFrames frontend;
    machine.pc().set_frontend(&frontend);
    try {
        voxar::fmplay::RunFmplay(machine.pc());
    } catch (const voxar::pc::ProgramExited&) {
    } catch (const voxar::pc::MachineStopped&) {
    }
    machine.pc().set_frontend(nullptr);
    return 0;
}

#include "main_screen_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>

#include "host/headless_frontend.h"
#include "host/run_program.h"
#include "host/script.h"
#include "pc/unwind.h"
#include "shell/voxar_machine.h"
#include "shell/voxar_program.h"

namespace voxar::shell::testing {

std::string Click(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait idle\n";
}

std::string ClickArrow(int row, int arrow, int times) {
    std::string lines;
    for (int i = 0; i < times; ++i)
        lines += Click(91 + 8 * arrow, 11 * row + 5);
    return lines;
}

std::string ClickDevice(int device) {
    return Click(112, 10 * (device - 1) + 4);
}

std::string ClickMenu(int row, int column) {
    return Click(140 + 40 * column, 11 * row + 4);
}

std::string HoldArrow(int row, int arrow, int frames) {
    return "move " + std::to_string(91 + 8 * arrow) + " " + std::to_string(11 * row + 5) +
           "\nwait 2\ndown left\nwait " + std::to_string(frames) + "\nup left\nwait idle\n";
}

std::string Settle() {
    return "move 319 199\nwait idle\n";
}

std::string Shot(const std::string& name) {
    return "shot " + name + "\n";
}

BinaryRun::BinaryRun(const std::string& script, const std::string& arguments) {
    host::testing::WriteFile(folder_.file("script.txt"), script);
    std::string command = "cd '" + folder_.path().string() +
                          "' && '" VOXAR_BINARY "' --headless --script script.txt " + arguments +
                          " >stdout.txt 2>stderr.txt";
    int raw = std::system(command.c_str());
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    out_ = host::testing::ReadFile(folder_.file("stdout.txt")).value_or("");
    err_ = host::testing::ReadFile(folder_.file("stderr.txt")).value_or("");
}

Screen BinaryRun::shot(const std::string& name) const {
    auto screen = ReadShot(folder_.file(name));
    if (!screen) {
        ADD_FAILURE() << "no shot " << name << "; stderr: " << err_;
        return Screen(320 * 200, 0);
    }
    return *screen;
}

pc::PcConfig VoxarConfig(uint32_t xms_kb) {
    pc::PcConfig config;
    config.xms_free_kb = xms_kb;
    return VoxarMachineConfig(config);
}

namespace {

// Runs the parts one after another, each on a headless frontend of its own; between two parts
// the machine stands at the instant the first one's script ran out.
class PartsFrontend final : public host::HostFrontend {
  public:
    PartsFrontend(pc::Pc& pc, std::vector<Part> parts) : pc_(pc), parts_(std::move(parts)) {}

    void before_program() override { start(0); }

    void on_retrace(uint64_t index) override {
        try {
            current_->on_retrace(index);
        } catch (const pc::MachineStopped&) {
            next();
        }
    }

    void on_text(pc::TextStream, std::string_view text) override { out.append(text); }

    int finish(int status) override {
        int own = current_ ? current_->finish(status) : status;
        return failed_ ? host::kHostFailureStatus : own;
    }

    std::string out;

  private:
    // Starts part i; when its script makes no time pass, goes straight on with the next.
    void start(size_t i) {
        index_ = i;
        host::ParsedScript parsed = host::ParseScript(parts_[i].script);
        if (parsed.error) {
            ADD_FAILURE() << "part " << i << " line " << parsed.error->line << ": "
                          << parsed.error->message;
            failed_ = true;
            throw pc::MachineStopped{};
        }
        current_ = std::make_unique<host::HeadlessFrontend>(pc_, std::move(parsed.commands));
        try {
            current_->before_program();
        } catch (const pc::MachineStopped&) {
            next();
        }
    }

    // The current part's script ran out: its `then`, then the next part or the end of the run.
    void next() {
        if (current_->finish(0) != 0) failed_ = true;
        if (parts_[index_].then) parts_[index_].then(pc_);
        if (failed_ || index_ + 1 == parts_.size()) throw pc::MachineStopped{};
        start(index_ + 1);
    }

    pc::Pc& pc_;
    std::vector<Part> parts_;
    size_t index_ = 0;
    std::unique_ptr<host::HeadlessFrontend> current_;
    bool failed_ = false;
};

}  // namespace

InProcessRun RunInProcess(pc::Pc& pc, std::vector<Part> parts) {
    PartsFrontend frontend(pc, std::move(parts));
    InProcessRun run;
    run.status = host::RunProgram(pc, frontend, RunVoxar);
    run.out = frontend.out;
    return run;
}

uint32_t SongAddress(pc::Pc& pc) {
    // Straight to the routines, so that asking takes no time of the running program.
    pc::Registers multiplex;
    multiplex.ax = 0x4310;  // the driver's entry point in ES:BX
    pc.call_routine(pc.cpu().vector(0x2F), multiplex);
    pc::Registers lock;
    lock.ax = 0x0C00;  // lock: DX:BX = linear address of the block
    lock.dx = 1;       // the first handle the driver hands out
    pc.call_routine({multiplex.es, multiplex.bx}, lock);
    EXPECT_EQ(lock.ax, 1) << "the program holds no extended-memory block";
    return static_cast<uint32_t>(lock.dx) << 16 | lock.bx;
}

}  // namespace voxar::shell::testing

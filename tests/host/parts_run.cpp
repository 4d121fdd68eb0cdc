#include "parts_run.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/headless_frontend.h"
#include "host/script.h"
#include "pc/unwind.h"

namespace voxar::host::testing {

namespace {

// Runs the parts one after another, each on a headless frontend of its own; between two parts
// the machine stands at the instant the first one's script ran out.
class PartsFrontend final : public HostFrontend {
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
        return failed_ ? kHostFailureStatus : own;
    }

    std::string out;

  private:
    // Starts part i; when its script makes no time pass, goes straight on with the next.
    void start(size_t i) {
        index_ = i;
        ParsedScript parsed = ParseScript(parts_[i].script);
        if (parsed.error) {
            ADD_FAILURE() << "part " << i << " line " << parsed.error->line << ": "
                          << parsed.error->message;
            failed_ = true;
            throw pc::MachineStopped{};
        }
        current_ = std::make_unique<HeadlessFrontend>(pc_, std::move(parsed.commands));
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
    std::unique_ptr<HeadlessFrontend> current_;
    bool failed_ = false;
};

}  // namespace

PartsRun RunInParts(pc::Pc& pc, std::vector<Part> parts, const Program& program) {
    PartsFrontend frontend(pc, std::move(parts));
    PartsRun run;
    run.status = RunProgram(pc, frontend, program);
    run.out = frontend.out;
    return run;
}

}  // namespace voxar::host::testing

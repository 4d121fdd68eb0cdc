/*
 * Feeds a script to the machine part by part and judges the run as it goes. Every retrace updates
 * the mouse and poll records, checks for trouble, then lets the current part act; when that part
 * runs out, the next is fetched. Stopping is done by throwing MachineStopped, and finish decides
 * afterwards whether the program ended through its quit.
 */
#include "monkey/watch.h"

#include <cstdio>

#include "host/script.h"
#include "pc/bios_keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/unwind.h"

namespace voxar::monkey {

namespace {

// The quit leaves mode 13h for the 640 x 200 two-colour mode, then text: nothing else does.
constexpr uint8_t kQuitMode = 0x06;
constexpr uint8_t kTextMode = 0x03;

}  // namespace

Watch::Watch(pc::Pc& pc, Feed feed, std::atomic<uint64_t>* heartbeat)
    : pc_(pc), feed_(std::move(feed)), heartbeat_(heartbeat) {}

// Parts that make no time pass run out at once; the next one starts at the same instant.
void Watch::next_part() {
    for (;;) {
        std::optional<std::string> text = feed_();
        if (!text) {
            stopped_ = true;
            throw pc::MachineStopped{};
        }
        host::ParsedScript parsed = host::ParseScript(*text);
        // `found` throws, so a part with a parse error is never started.
        if (parsed.error)
            found("script",
                  "line " + std::to_string(parsed.error->line) + ": " + parsed.error->message);
        part_ = std::make_unique<host::HeadlessFrontend>(
            pc_, std::move(parsed.commands), host::HeadlessCaptures{},
            host::HeadlessOutput{stdout, stderr, "voxar-monkey"});
        try {
            part_->before_program();
            return;
        } catch (const pc::MachineStopped&) {
            if (part_->finish(0) != 0) found("hang", "wait idle timed out");
        }
    }
}

void Watch::check() {
    if (pc_.faults().count() > 0)
        found("fault", "the machine refused an operation: error " +
                           std::to_string(pc_.faults().last()) + ", " +
                           std::to_string(pc_.faults().count()) + " in all");
    // Either counter moving restarts the wait.
    const uint64_t polls = pc_.keyboard().calls() + pc_.mouse().calls();
    if (polls != polls_) {
        polls_ = polls;
        last_poll_ = pc_.now();
    } else if (pc_.now() - last_poll_ > kHangTicks) {
        found("hang", "no keyboard or mouse call for a virtual minute");
    }
}

void Watch::on_retrace(uint64_t index) {
    retraces_ = index;
    if (heartbeat_ != nullptr) heartbeat_->store(index, std::memory_order_relaxed);
    // Has to precede the part's turn below, since the feed called from next_part may ask
    // reads_mouse(). Calls going from 40 to 42 between retraces mean yes.
    reads_mouse_ = pc_.mouse().calls() != mouse_calls_;
    mouse_calls_ = pc_.mouse().calls();
    check();
    try {
        part_->on_retrace(index);
    } catch (const pc::MachineStopped&) {
        if (part_->finish(0) != 0) found("hang", "wait idle timed out");
        // Outside the try block, so a stop thrown here leaves on_retrace and ends the run.
        next_part();
    }
}

void Watch::on_text(pc::TextStream, std::string_view text) {
    text_.append(text);
}

void Watch::found(std::string kind, std::string detail) {
    finding_ = Finding{std::move(kind), std::move(detail)};
    stopped_ = true;
    throw pc::MachineStopped{};
}

int Watch::finish(int status) {
    // No part exists if the feed had nothing at the very start.
    if (part_) part_->finish(0);
    if (!finding_ && pc_.faults().count() > 0) {
        finding_ = Finding{"fault", "the machine refused an operation: error " +
                                        std::to_string(pc_.faults().last())};
    }
    // A run stopped from here is neither a quit nor a bad exit. Otherwise modes ending 13h, 6, 3
    // with status 0 are the quit, while 13h, 3 is an "exit" finding.
    if (!stopped_ && !finding_) {
        const size_t n = modes_.size();
        quit_ = status == 0 && n >= 2 && modes_[n - 2] == kQuitMode && modes_[n - 1] == kTextMode;
        if (!quit_)
            finding_ = Finding{"exit", "the program ended with status " + std::to_string(status) +
                                           " without its quit"};
    }
    return status;
}

}  // namespace voxar::monkey

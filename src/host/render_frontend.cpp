#include "host/render_frontend.h"

#include "pc/unwind.h"

namespace voxar::host {

namespace {
// Writes stay queued for the VGM file this long behind the clock: a return is learnt at the
// retrace after the timer interrupt that played it began, so its mark still finds them.
constexpr pc::Tick kVgmSettleMarginTicks =
    2 * pc::kFrameTicksNumerator / pc::kFrameTicksDenominator;
}  // namespace

RenderFrontend::RenderFrontend(pc::Pc& pc, RenderLength length, RenderOutputs outputs,
                               std::string program_name, bool show_progress)
    : pc_(pc),
      length_(length),
      outputs_(std::move(outputs)),
      program_name_(std::move(program_name)),
      end_(length.ticks.value_or(kRenderCapTicks)) {
    if (!outputs_.audio) pc_.sound().set_keep_samples(false);
    pc_.sound().set_opl_write_observer(
        [this](pc::Tick tick, uint8_t reg, uint8_t value) { record(tick, reg, value); });
    if (show_progress) progress_.emplace(stderr, length.ticks, length.loops);
}

void RenderFrontend::record(pc::Tick tick, uint8_t reg, uint8_t value) {
    if (tick >= end_) return;  // after the end: the machine only runs on to the next retrace
    if (outputs_.opl_log) outputs_.opl_log->record(tick, reg, value);
    if (outputs_.vgm) outputs_.vgm->add(tick, reg, value);
}

// The restart position's entries as the program reports them: each a possible loop point of the
// VGM file, and the Nth return sets the end.
void RenderFrontend::follow_song() {
    std::optional<PlayPosition> answer = AskPlayPosition(pc_);
    if (!answer) return;
    song_name_ = answer->song_name;
    returns_seen_ = answer->restart_returns;
    if (looped_ || answer->restart_entries == entries_seen_) return;
    const bool one_more = static_cast<uint16_t>(answer->restart_entries - entries_seen_) == 1;
    entries_seen_ = answer->restart_entries;
    if (outputs_.vgm) {
        // Entries passed by between two looks leave no loop start to go back to.
        if (!one_more) outputs_.vgm->forget_marks();
        outputs_.vgm->mark(answer->last_entry_tick);
    }
    if (!length_.ticks && answer->restart_returns >= length_.loops) {
        looped_ = true;
        end_ = answer->last_entry_tick + kRenderTailTicks;
    }
}

void RenderFrontend::on_retrace(uint64_t /*index*/) {
    const pc::Tick now = pc_.now();
    follow_song();
    bool ok = true;
    if (outputs_.audio) ok = outputs_.audio->take(pc_.sound(), now, end_) && ok;
    if (outputs_.vgm) {
        if (now > kVgmSettleMarginTicks) outputs_.vgm->settle(now - kVgmSettleMarginTicks);
        ok = !outputs_.vgm->failed() && ok;
    }
    if (outputs_.opl_log) ok = !outputs_.opl_log->failed() && ok;
    if (!ok) {
        failed_ = true;
        throw pc::MachineStopped{};
    }
    if (progress_) progress_->update(now, returns_seen_);
    if (now >= end_) throw pc::MachineStopped{};
}

void RenderFrontend::on_text(pc::TextStream stream, std::string_view text) {
    std::FILE* to = stream == pc::TextStream::kStandardError ? stderr : stdout;
    if (progress_) progress_->clear();
    std::fwrite(text.data(), 1, text.size(), to);
}

void RenderFrontend::report(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program_name_.c_str(), message.c_str());
    failed_ = true;
}

// Without a commit every output's temporary file goes, and the old files stay as they were.
void RenderFrontend::discard_outputs() {
    pc_.sound().set_opl_write_observer(nullptr);
    outputs_.audio.reset();
    outputs_.vgm.reset();
    outputs_.opl_log.reset();
}

int RenderFrontend::finish(int status) {
    if (progress_) progress_->clear();
    if (failed_) {
        // The first failure's reason; the others are given up with it.
        for (const std::string* error : {outputs_.audio ? &outputs_.audio->error() : nullptr,
                                         outputs_.vgm ? &outputs_.vgm->error() : nullptr,
                                         outputs_.opl_log ? &outputs_.opl_log->error() : nullptr}) {
            if (error != nullptr && !error->empty()) {
                report(*error);
                break;
            }
        }
        discard_outputs();
        std::fflush(stdout);
        return kRenderFailureStatus;
    }
    // The program ended by itself: it could not play the song, and said so.
    if (status != 0 || pc_.now() < end_) {
        discard_outputs();
        std::fflush(stdout);
        return status != 0 ? status : kRenderFailureStatus;
    }
    std::string error;
    if (outputs_.audio && !outputs_.audio->finish(pc_.sound(), end_, error)) report(error);
    if (outputs_.vgm &&
        !outputs_.vgm->finish(end_, looped_, {song_name_, "voxar", "PC / OPL2", program_name_},
                              error))
        report(error);
    if (outputs_.opl_log && !outputs_.opl_log->finish(pc_.sound(), end_, error)) report(error);
    discard_outputs();
    std::fflush(stdout);
    std::fflush(stderr);
    return failed_ ? kRenderFailureStatus : 0;
}

}  // namespace voxar::host

// A day of the demo song: voxar headless in this process loads demo/ZUZOVIZ.VXR (LOAD VXR),
// plays it with PLAY and is watched for HOURS of virtual time (default 24), without a capture.
//   long_play DEMO_FOLDER [HOURS]
// At every retrace where the program is outside the player's interrupt, the engine's walk is
// held to a model of its own, advanced one player tick at a time from the song in memory: the
// position, the row, the tick counter and every channel's 8-bit retrigger counter, which wraps
// every 256 ticks. The model's tick count must follow the PIT (one tick per programmed divisor
// of its input clock) without drifting; the positions must follow the order list, back to the
// restart after the last. Every hour it prints the key-ons the OPL2 received, the loudness of a
// second of the synthesized output, the player ticks against the clock and the memory in use;
// an hour without key-ons, a silent second, a step the model cannot follow or a drift fails the
// run (status 1). Outside CI; the figures are printed, never compared with a time.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/headless_frontend.h"
#include "host/run_program.h"
#include "host/script.h"
#include "pc/pc.h"
#include "pc/timing.h"
#include "pc/unwind.h"
#include "player/player.h"
#include "player/timer_hook.h"
#include "shell/main_screen.h"
#include "shell/voxar_machine.h"
#include "shell/voxar_program.h"
#include "state/app_state.h"

namespace {

using namespace voxar;

constexpr uint8_t kRetrigger = 0xA, kSpeed = 0xB, kGoto = 0xC, kPatternControl = 0xF;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The sequencer's counters as the engine's rules step them, from the song in memory.
struct Walk {
    uint8_t ticks_per_row = 0, tick = 0, row = 0, position = 0;
    std::array<uint8_t, player::kChannelSlots> retrigger{}, period{};
    friend bool operator==(const Walk&, const Walk&) = default;
    std::string text() const {
        std::string t = "position " + std::to_string(position) + " row " + std::to_string(row) +
                        " tick " + std::to_string(tick) + "/" + std::to_string(ticks_per_row) +
                        ", retrigger";
        for (size_t c = 0; c < retrigger.size(); ++c)
            t += " " + std::to_string(retrigger[c]) + "/" + std::to_string(period[c]);
        return t;
    }
};

Walk Observed(const player::PlayerState& s) {
    Walk w{s.TicksPerRow, s.TickCounter, s.PlayRow, s.PlayPosition, {}, {}};
    for (size_t c = 0; c < w.retrigger.size(); ++c) {
        w.retrigger[c] = s.Channels[c].RetriggerCounter;
        w.period[c] = s.Channels[c].RetriggerPeriod;
    }
    return w;
}

class Model {
  public:
    Model(const pc::Pc& pc, const player::PlayerState& at_start)
        : pc_(pc), start_(at_start), walk_(Observed(at_start)) {}

    const Walk& walk() const { return walk_; }
    uint64_t ticks() const { return ticks_; }
    uint64_t loops() const { return loops_; }

    // One player tick: the row when the counter is 0 (its cells' speed and retrigger effects,
    // then the row and position step), the counter, then every channel's retrigger counter.
    void tick() {
        ++ticks_;
        if (walk_.tick == 0) play_row();
        walk_.tick = static_cast<uint8_t>(walk_.tick + 1);
        if (walk_.tick >= walk_.ticks_per_row) walk_.tick = 0;
        for (uint8_t c = start_.ChannelCount; c-- > 0;) {
            walk_.retrigger[c] = static_cast<uint8_t>(walk_.retrigger[c] + 1);
            if (walk_.retrigger[c] == walk_.period[c]) walk_.retrigger[c] = 0;
        }
    }

  private:
    void play_row() {
        const uint32_t pattern = pc_.memory().read8(start_.OrderList + walk_.position);
        const uint32_t row_at =
            start_.PatternArea + (pattern * 64 + walk_.row) * start_.TrackCount * 4;
        for (uint8_t t = 0; t < start_.ChannelCount; ++t) {
            const uint32_t cell = pc_.memory().read32(row_at + 4u * t);
            const auto channel = static_cast<uint8_t>(start_.ChannelCount - 1 - t);
            const auto command = static_cast<uint8_t>((cell >> 16) & 0x0F);
            const auto xy = static_cast<uint8_t>(cell >> 24);
            if ((cell & 0xFF) != 0) walk_.period[channel] = 0;  // a note ends any retrigger
            if (command == kRetrigger) walk_.period[channel] = xy, walk_.retrigger[channel] = 0;
            if (command == kSpeed) walk_.ticks_per_row = xy;
            // The jumps end the row's pattern: the step below then lands where they point.
            if (command == kGoto) walk_.position = static_cast<uint8_t>(xy - 1), walk_.row = 63;
            if (command == kPatternControl && xy == 0)
                walk_.position = static_cast<uint8_t>(start_.RestartPosition - 1), walk_.row = 63;
            if (command == kPatternControl && xy == 1) walk_.row = 63;
        }
        walk_.row = static_cast<uint8_t>(walk_.row + 1);
        if (walk_.row < 64) return;
        walk_.row = 0;
        walk_.position = static_cast<uint8_t>(walk_.position + 1);
        if (walk_.position > start_.LastPosition) {
            walk_.position = start_.RestartPosition;
            ++loops_;
        }
    }

    const pc::Pc& pc_;
    player::PlayerState start_;
    Walk walk_;
    uint64_t ticks_ = 0, loops_ = 0;
};

class Watcher final : public host::HostFrontend {
  public:
    Watcher(pc::Pc& pc, std::vector<host::Command> commands, const player::Player*& engine,
            double hours)
        : pc_(pc), inner_(pc, std::move(commands)), engine_(engine), hours_(hours) {
        pc.sound().set_opl_write_observer([this](pc::Tick, uint8_t reg, uint8_t value) {
            if (reg < 0xB0 || reg > 0xB8) return;
            const int channel = reg - 0xB0;
            if ((value & 0x20) && !(key_[channel] & 0x20)) ++key_ons_;
            key_[channel] = value;
        });
    }

    void before_program() override { inner_.before_program(); }
    void on_text(pc::TextStream stream, std::string_view text) override {
        inner_.on_text(stream, text);
    }
    int finish(int status) override {
        inner_.finish(status);
        return failed_ ? 1 : 0;
    }

    void on_retrace(uint64_t index) override {
        inner_.on_retrace(index);
        if (engine_ == nullptr || engine_->state().Running != player::Device::kFm) return;
        if (!model_) start();
        if (sampling_ > 0) take_samples();
        // Inside the player's interrupt the engine is part way through a tick.
        if (pc_.interrupt_flag()) follow();
        const pc::Tick elapsed = pc_.now() - t0_;
        if (elapsed >= next_hour_) hourly(elapsed);
        if (elapsed >= end_ || failed_) {
            summary(elapsed);
            throw pc::MachineStopped{};
        }
    }

  private:
    void start() {
        model_.emplace(pc_, engine_->state());
        t0_ = pc_.now();
        divisor_ = player::ProgrammedTimerDivisor(engine_->state().TimerDivisor);
        end_ = static_cast<pc::Tick>(hours_ * 3600.0 * pc::kPitInputHz);
        next_hour_ = 0;
        rss_start_ = ResidentMegabytes();
        std::printf(
            "start: tick %llu, divisor %u, %u channels, positions 0..%u, restart %u, "
            "RSS %.1f MB\n",
            static_cast<unsigned long long>(t0_), divisor_, engine_->state().ChannelCount,
            engine_->state().LastPosition, engine_->state().RestartPosition, rss_start_);
    }

    // The engine at a tick boundary: the model steps until it shows the same. A retrace sees
    // one or two ticks, a few more after retraces inside the interrupt; a second's worth means
    // the walk went where the model did not.
    void follow() {
        const Walk seen = Observed(engine_->state());
        ++checks_;
        for (int step = 0; model_->walk() != seen; ++step) {
            if (step == 70) {
                fail("the engine's walk left the model's: the engine at " + seen.text() +
                     "; the model at " + model_->walk().text());
                return;
            }
            model_->tick();
        }
        // The PIT's count of player ticks since the first seen: the model may lag it by the
        // tick in progress, never more.
        const auto clock_ticks = static_cast<int64_t>((pc_.now() - t0_) / divisor_);
        const int64_t drift = clock_ticks - static_cast<int64_t>(model_->ticks());
        if (drift < -1 || drift > 1)
            fail("the ticks drift from the clock by " + std::to_string(drift));
        worst_drift_ = std::max(worst_drift_, std::abs(drift));
    }

    void take_samples() {
        const pc::ChipSamples chips = pc_.sound().take_samples();
        for (int16_t s : chips.fm) {
            sum_squares_ += static_cast<double>(s) * s;
            peak_ = std::max(peak_, std::abs(static_cast<int>(s)));
        }
        sampled_ += chips.size();
        if (--sampling_ == 0) pc_.sound().set_keep_samples(false);
    }

    void hourly(pc::Tick elapsed) {
        const int hour = static_cast<int>(elapsed / (pc::Tick{3600} * pc::kPitInputHz));
        if (hour > 0) {
            const double rms =
                sampled_ ? std::sqrt(sum_squares_ / static_cast<double>(sampled_)) : 0.0;
            const double rss = ResidentMegabytes();
            rss_end_ = rss;
            std::printf(
                "hour %2d: player ticks %llu (clock %llu), loops %llu, key-ons %llu, "
                "output RMS %.0f peak %d over %llu samples, RSS %.1f MB\n",
                hour, static_cast<unsigned long long>(model_->ticks()),
                static_cast<unsigned long long>(elapsed / divisor_),
                static_cast<unsigned long long>(model_->loops()),
                static_cast<unsigned long long>(key_ons_), rms, peak_,
                static_cast<unsigned long long>(sampled_), rss);
            std::fflush(stdout);
            if (key_ons_ == 0) fail("an hour without a key-on");
            if (rms < 100.0) fail("a silent second");
        }
        key_ons_ = 0;
        sum_squares_ = 0;
        peak_ = 0;
        sampled_ = 0;
        // The hour's first second of output, as the machine's chips synthesize it.
        sampling_ = 70;
        pc_.sound().set_keep_samples(true);
        pc_.sound().take_samples();
        next_hour_ = static_cast<pc::Tick>(hour + 1) * 3600 * pc::kPitInputHz;
    }

    void summary(pc::Tick elapsed) {
        rss_end_ = ResidentMegabytes();
        std::printf(
            "end: %.2f virtual hours, %llu player ticks, %llu loops of the order list, %llu "
            "checks, worst drift %lld tick, RSS %.1f MB at the start and %.1f MB at the end, "
            "%s\n",
            static_cast<double>(elapsed) / pc::kPitInputHz / 3600.0,
            static_cast<unsigned long long>(model_->ticks()),
            static_cast<unsigned long long>(model_->loops()),
            static_cast<unsigned long long>(checks_), static_cast<long long>(worst_drift_),
            rss_start_, rss_end_, failed_ ? "FAILED" : "passed");
    }

    void fail(const std::string& why) {
        if (!failed_)
            std::printf("FAILED at tick %llu: %s\n", static_cast<unsigned long long>(pc_.now()),
                        why.c_str());
        failed_ = true;
    }

    pc::Pc& pc_;
    host::HeadlessFrontend inner_;
    const player::Player*& engine_;
    double hours_;
    std::optional<Model> model_;
    pc::Tick t0_ = 0, end_ = 0, next_hour_ = 0;
    uint16_t divisor_ = 1;
    std::array<uint8_t, 9> key_{};
    uint64_t key_ons_ = 0, sampled_ = 0;
    int sampling_ = 0, peak_ = 0;
    double sum_squares_ = 0, rss_start_ = 0, rss_end_ = 0;
    int64_t worst_drift_ = 0;
    uint64_t checks_ = 0;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: long_play DEMO_FOLDER [HOURS]\n");
        return 2;
    }
    const double hours = argc == 3 ? std::atof(argv[2]) : 24.0;
    pc::PcConfig config;
    std::error_code missing;
    config.host_current_directory = std::filesystem::canonical(argv[1], missing).string();
    if (missing) {
        std::fprintf(stderr, "long_play: no folder %s\n", argv[1]);
        return 2;
    }
    pc::Pc pc(shell::VoxarMachineConfig(config));
    // LOAD VXR, the name typed, OK, PLAY; then a wait longer than the run.
    const host::ParsedScript script = host::ParseScript(
        "wait idle\nclick 220 15\nwait idle\nclick 128 136\nwait idle\ntype ZUZOVIZ\n"
        "key enter\nwait idle\nclick 130 146\nwait idle\nclick 140 4\nwait 10000000\n");
    if (script.error) return 2;
    const player::Player* engine = nullptr;
    Watcher watcher(pc, script.commands, engine, hours);
    const int status = host::RunProgram(pc, watcher, [&engine](pc::Machine& machine) {
        shell::RunVoxarWith(
            machine, [&engine](pc::Machine& m, state::AppState& state, player::Player& player) {
                engine = &player;
                shell::MainLoop(m, state, player);
            });
    });
    if (engine == nullptr) std::printf("FAILED: the program never reached its main screen\n");
    return engine == nullptr ? 1 : status;
}

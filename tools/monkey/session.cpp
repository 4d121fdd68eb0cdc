#include "monkey/session.h"

#include <zlib.h>

#include "host/run_program.h"
#include "monkey/sandbox.h"
#include "player/player.h"
#include "shell/main_screen.h"
#include "shell/voxar_program.h"

namespace voxar::monkey {

namespace {

// The tracker as RunVoxar runs it, with its state record in view while the main loop lives.
host::Program WatchedTracker(const state::AppState*& seen) {
    return [&seen](pc::Machine& machine) {
        shell::RunVoxarWith(
            machine, [&seen](pc::Machine& m, state::AppState& state, player::Player& engine) {
                struct Forget {
                    const state::AppState*& seen;
                    ~Forget() { seen = nullptr; }
                } forget{seen};
                seen = &state;
                shell::MainLoop(m, state, engine);
            });
    };
}

uint32_t ScreenCrc(const pc::Pc& pc) {
    const auto screen = pc.memory().view(pc::Memory::kScreenBase, 64000);
    return static_cast<uint32_t>(crc32(0, screen.data(), static_cast<uInt>(screen.size())));
}

SessionResult Run(
    const SessionPlace& place,
    const std::function<std::optional<std::string>(Watch&, const state::AppState*)>& next) {
    MakeSandbox(place.sandbox, place.demo);
    pc::Pc pc(SandboxMachineConfig(place.sandbox));
    const state::AppState* seen = nullptr;
    Watch* watch_seen = nullptr;
    Watch watch(
        pc, [&] { return next(*watch_seen, seen); }, place.heartbeat);
    watch_seen = &watch;
    host::RunProgram(pc, watch, WatchedTracker(seen));
    SessionResult result;
    result.finding = watch.finding();
    result.quit = watch.quit();
    result.end_tick = pc.now();
    result.screen_crc = ScreenCrc(pc);
    return result;
}

}  // namespace

void ScreenCounts::add(const ScreenCounts& other) {
    for (size_t i = 0; i < events.size(); ++i) {
        events[i] += other.events[i];
        visits[i] += other.visits[i];
    }
}

SessionResult RunMonkey(EventSource& source, uint64_t max_events, const SessionPlace& place,
                        std::ostream& script) {
    uint64_t sent = 0;
    ScreenCounts counts;
    std::optional<Screen> last;
    SessionResult result =
        Run(place, [&](Watch& watch, const state::AppState* state) -> std::optional<std::string> {
            if (sent == max_events) return std::nullopt;
            ScreenView view;
            if (state != nullptr) view = ReadScreen(watch.machine(), *state, watch.reads_mouse());
            const auto index = static_cast<size_t>(view.screen);
            ++counts.events[index];
            if (view.screen != last) ++counts.visits[index];
            last = view.screen;
            const std::string lines = state != nullptr ? source.Next(view, *state) : "wait idle\n";
            script << "# " << sent << " " << ScreenName(view.screen) << "\n" << lines;
            script.flush();
            ++sent;
            return lines;
        });
    result.events = sent;
    result.counts = counts;
    return result;
}

SessionResult Replay(const std::string& script, const SessionPlace& place) {
    bool given = false;
    return Run(place, [&](Watch&, const state::AppState*) -> std::optional<std::string> {
        if (given) return std::nullopt;
        given = true;
        return script;
    });
}

ScreenView ScreenAfter(const std::string& script, const SessionPlace& place) {
    int part = 0;
    ScreenView view;
    Run(place, [&](Watch& watch, const state::AppState* state) -> std::optional<std::string> {
        if (part++ == 0) return script;
        if (state != nullptr) view = ReadScreen(watch.machine(), *state, watch.reads_mouse());
        return std::nullopt;
    });
    return view;
}

}  // namespace voxar::monkey

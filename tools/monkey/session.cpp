/*
 * Runs the tracker on a sandboxed machine and gathers what came of it, with events chosen along
 * the way or with a finished script. Each entry point supplies a callback that Run hands to a
 * Watch; the watch calls it when it needs more script, and an empty answer ends the run. The
 * callback also gets the tracker's live state record, or null outside the main loop, so it can
 * look at the screen between parts. Error reports gather in a map the caller owns, which the
 * tracker's hook fills while the callback may read it.
 */
#include "monkey/session.h"

#include <zlib.h>

#include <algorithm>
#include <ostream>

#include "host/run_program.h"
#include "monkey/sandbox.h"
#include "player/player.h"
#include "shell/main_screen.h"
#include "shell/voxar_program.h"

namespace voxar::monkey {

namespace {

// The tracker as RunVoxar runs it, with its state record in view while the main loop lives and
// its error reports counted on their way to the STATUS line.
host::Program WatchedTracker(const state::AppState*& seen, std::map<uint16_t, uint64_t>& errors) {
    // The returned program holds `seen` and `errors` by reference, so both must outlive the run.
    return [&seen, &errors](pc::Machine& machine) {
        shell::RunVoxarWith(machine, [&seen, &errors](pc::Machine& m, state::AppState& state,
                                                      player::Player& engine) {
            // The destructor clears the pointer also when an exception leaves MainLoop, so the
            // callback cannot follow it to a state record that is gone.
            struct Forget {
                const state::AppState*& seen;
                ~Forget() { seen = nullptr; }
            } forget{seen};
            seen = &state;
            // The old handler is moved aside into the capture before the new one replaces it, so
            // reports are counted and still reach it.
            state.ReportError = [report = state.ReportError, &errors](uint16_t number) {
                ++errors[number];
                report(number);
            };
            shell::MainLoop(m, state, engine);
        });
    };
}

uint32_t ScreenCrc(const pc::Pc& pc) {
    const auto screen = pc.memory().view(pc::Memory::kScreenBase, 64000);
    return static_cast<uint32_t>(crc32(0, screen.data(), static_cast<uInt>(screen.size())));
}

// `errors` counts the error reports as they come (the caller may look while the run goes on).
using Next = std::function<std::optional<std::string>(Watch&, const state::AppState*)>;
// The sandbox must exist before the machine is configured from it, and the results are read only
// after RunProgram returns. The fields `events`, `counts` and `extremes` stay at their defaults
// here; RunMonkey fills them in.
SessionResult Run(const SessionPlace& place, const MachineOptions& machine, const Next& next,
                  std::map<uint16_t, uint64_t>& errors) {
    MakeSandbox(place.sandbox, place.demo, place.mods);
    pc::Pc pc(SandboxMachineConfig(place.sandbox, machine));
    const state::AppState* seen = nullptr;
    Watch* watch_seen = nullptr;
    Watch watch(
        pc, [&] { return next(*watch_seen, seen); }, place.heartbeat);
    // The feed reads this pointer, and the Watch constructor only stores the feed, so setting it
    // before RunProgram is early enough.
    watch_seen = &watch;
    host::RunProgram(pc, watch, WatchedTracker(seen, errors));
    SessionResult result;
    result.errors = errors;
    result.finding = watch.finding();
    result.quit = watch.quit();
    result.end_tick = pc.now();
    result.screen_crc = ScreenCrc(pc);
    return result;
}

}  // namespace

void Extremes::see(const state::AppState& s) {
    tracks = std::max<int>(tracks, s.TrackCount);
    patterns = std::max<int>(patterns, s.PatternCount);
    length = std::max<int>(length, s.SongLength);
    position = std::max<int>(position, s.CurrentPosition);
    instruments = std::max<int>(instruments, s.InstrumentCount);
    instrument = std::max<int>(instrument, s.CurrentInstrument);
    octave = std::max<int>(octave, s.CurrentOctave);
    first_visible_track = std::max<int>(first_visible_track, s.FirstVisibleTrack);
    // The range test keeps the shift valid and leaves other device numbers unrecorded. Devices 1
    // and 3 together give 2 | 8 = 10.
    if (s.OutputDevice >= 0 && s.OutputDevice < 16) devices |= 1u << s.OutputDevice;
}

void Extremes::add(const Extremes& o) {
    tracks = std::max(tracks, o.tracks);
    patterns = std::max(patterns, o.patterns);
    length = std::max(length, o.length);
    position = std::max(position, o.position);
    instruments = std::max(instruments, o.instruments);
    instrument = std::max(instrument, o.instrument);
    octave = std::max(octave, o.octave);
    first_visible_track = std::max(first_visible_track, o.first_visible_track);
    devices |= o.devices;
}

std::ostream& operator<<(std::ostream& out, const Extremes& e) {
    return out << "reached tracks " << e.tracks << " patterns " << e.patterns << " length "
               << e.length << " position " << e.position << " instruments " << e.instruments
               << " instrument " << e.instrument << " octave " << e.octave
               << " first-visible-track " << e.first_visible_track << " devices " << e.devices;
}

// Plain sums, so adding the same session twice counts it twice, unlike Extremes::add, where a
// repeat changes nothing.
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
    Extremes extremes;
    std::optional<Screen> last;
    uint64_t errors_seen = 0;
    std::map<uint16_t, uint64_t> errors;
    script << MachineLine(place.machine);
    SessionResult result = Run(
        place, place.machine,
        [&](Watch& watch, const state::AppState* state) -> std::optional<std::string> {
            // With a budget of 0 the run ends before its first event.
            if (sent == max_events) return std::nullopt;
            // Without a state record the view keeps its defaults, so start-up events count as text
            // mode and the source is not asked for them; the idle wait sent instead still uses up
            // budget.
            ScreenView view;
            if (state != nullptr) {
                view = ReadScreen(watch.machine(), *state, watch.reads_mouse());
                extremes.see(*state);
            }
            const auto index = static_cast<size_t>(view.screen);
            ++counts.events[index];
            // `last` starts empty, so the first screen is a visit too. The sequence main, main,
            // help, main gives main 3 events but 2 visits.
            if (view.screen != last) ++counts.visits[index];
            last = view.screen;
            const std::string lines = state != nullptr ? source.Next(view, *state) : "wait idle\n";
            // The header also names the error reports the last event raised, for the reader.
            script << "# " << sent << " " << ScreenName(view.screen);
            uint64_t reports = 0;
            // The total over all error numbers is compared with the total at the previous event; a
            // rise means reports came in between.
            for (const auto& [number, count] : errors)
                reports += count;
            if (reports != errors_seen) script << " (after an error report)";
            errors_seen = reports;
            script << "\n" << lines;
            script.flush();
            ++sent;
            return lines;
        },
        errors);
    result.events = sent;
    result.counts = counts;
    result.extremes = extremes;
    return result;
}

// The whole script goes out as one part, and the second call ends the run. The machine comes from
// the script, not from `place.machine`.
SessionResult Replay(const std::string& script, const SessionPlace& place) {
    bool given = false;
    std::map<uint16_t, uint64_t> errors;
    const Next whole = [&](Watch&, const state::AppState*) -> std::optional<std::string> {
        if (given) return std::nullopt;
        given = true;
        return script;
    };
    return Run(place, MachineOfScript(script), whole, errors);
}

ScreenView ScreenAfter(const std::string& script, const SessionPlace& place) {
    int part = 0;
    ScreenView view;
    std::map<uint16_t, uint64_t> errors;
    const Next then_look = [&](Watch& watch,
                               const state::AppState* state) -> std::optional<std::string> {
        // The second call comes once the script has run out, and that is the moment to look. If
        // the run ends earlier, or the main loop is no longer alive, the result is the default
        // view: text, no item.
        if (part++ == 0) return script;
        if (state != nullptr) view = ReadScreen(watch.machine(), *state, watch.reads_mouse());
        return std::nullopt;
    };
    Run(place, MachineOfScript(script), then_look, errors);
    return view;
}

}  // namespace voxar::monkey

#pragma once
// One run of the tracker on a fresh sandbox: driven by the monkey (events until the budget, a
// finding or the quit), or by a script read back (a replay). The monkey writes every event to
// the script as it sends it, so whatever stops the process midway leaves the script behind.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "monkey/event_source.h"
#include "monkey/sandbox.h"
#include "monkey/screen_reader.h"
#include "monkey/watch.h"

namespace voxar::monkey {

struct ScreenCounts {
    std::array<uint64_t, kScreenCount> events{};  // events sent while the screen was up
    std::array<uint64_t, kScreenCount> visits{};  // times the screen came up
    void add(const ScreenCounts& other);
};

// The largest values the song fields took (how far the monkey pushed them), and the devices used.
struct Extremes {
    int tracks = 0, patterns = 0, length = 0, position = 0, instruments = 0, instrument = 0;
    int octave = 0, first_visible_track = 0;
    unsigned devices = 0;  // bit d for OutputDevice d
    void see(const state::AppState& state);
    void add(const Extremes& other);
};
std::ostream& operator<<(std::ostream& out, const Extremes& e);

struct SessionResult {
    std::optional<Finding> finding;
    bool quit = false;
    uint64_t events = 0;
    ScreenCounts counts;
    Extremes extremes;
    std::map<uint16_t, uint64_t> errors;  // the program's error reports by number (53, 76)
    pc::Tick end_tick = 0;
    uint32_t screen_crc = 0;  // of the 64000 bytes of the screen at the end
};

struct SessionPlace {
    std::filesystem::path sandbox;  // made afresh from `demo` for the session
    std::filesystem::path demo;
    std::filesystem::path mods;                  // modules copied in as well (none when empty)
    std::atomic<uint64_t>* heartbeat = nullptr;  // the retrace count, for a watchdog thread
    MachineOptions machine;                      // for the monkey; a replay reads its script's
};

// The monkey: at most `max_events` events from `source`, each written to `script` first.
SessionResult RunMonkey(EventSource& source, uint64_t max_events, const SessionPlace& place,
                        std::ostream& script);

// The script as it stands, on a fresh sandbox.
SessionResult Replay(const std::string& script, const SessionPlace& place);

// The screen as the monkey reads it once the script has run (on a fresh sandbox).
ScreenView ScreenAfter(const std::string& script, const SessionPlace& place);

}  // namespace voxar::monkey

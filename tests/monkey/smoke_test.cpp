// A short monkey run: a few seeds, a few thousand events. It must find nothing, reach the screens
// (so that the monkey itself cannot quietly stop reaching them), and write scripts that replay
// to the very same end.
#include <gtest/gtest.h>

#include <sstream>

#include "scratch.h"

namespace voxar::monkey {
namespace {

struct SeedRun {
    ScreenCounts counts;
    std::vector<std::string> findings;
};

// One seed's sessions (a new one after each quit) until `events` are sent.
SeedRun RunSeed(uint64_t seed, uint64_t events, const SessionPlace& place) {
    EventSource source(seed);
    SeedRun run;
    for (uint64_t sent = 0; sent < events;) {
        std::ostringstream script;
        const SessionResult result = RunMonkey(source, events - sent, place, script);
        if (result.finding)
            run.findings.push_back("seed " + std::to_string(seed) + ": " + result.finding->kind +
                                   ": " + result.finding->detail + "\n" + script.str());
        run.counts.add(result.counts);
        sent += result.events;
        if (result.events == 0) break;
    }
    return run;
}

TEST(MonkeySmoke, SeedsFindNothingAndReachTheScreens) {
    const testing::ScratchPlace scratch;
    ScreenCounts counts;
    for (uint64_t seed : {11u, 12u, 13u}) {
        const SeedRun run = RunSeed(seed, 2000, scratch.place());
        for (const std::string& finding : run.findings)
            ADD_FAILURE() << finding;
        counts.add(run.counts);
    }
    for (Screen screen :
         {Screen::kMain, Screen::kNameEdit, Screen::kFileSelector, Screen::kFileNameTyping,
          Screen::kQuitQuestion, Screen::kSamplesQuestion, Screen::kPatternEditor,
          Screen::kInstrumentEditor, Screen::kKeyboardTest, Screen::kPlaySong, Screen::kPlayPattern,
          Screen::kHelp, Screen::kSettings}) {
        const auto i = static_cast<size_t>(screen);
        EXPECT_GT(counts.visits[i], 0u) << ScreenName(screen);
        EXPECT_GE(counts.events[i], counts.visits[i]) << ScreenName(screen);
    }
}

TEST(MonkeySmoke, TheSameSeedSendsTheSameEventsAndItsScriptReplaysToTheSameEnd) {
    const testing::ScratchPlace scratch;
    std::ostringstream first, second;
    EventSource a(5), b(5);
    const SessionResult run = RunMonkey(a, 400, scratch.place(), first);
    RunMonkey(b, 400, scratch.place(), second);
    EXPECT_EQ(first.str(), second.str());
    ASSERT_GT(run.events, 10u);

    const SessionResult replay = Replay(first.str(), scratch.place());
    EXPECT_FALSE(replay.finding.has_value());
    EXPECT_EQ(replay.quit, run.quit);
    EXPECT_EQ(replay.end_tick, run.end_tick);
    EXPECT_EQ(replay.screen_crc, run.screen_crc);
}

}  // namespace
}  // namespace voxar::monkey

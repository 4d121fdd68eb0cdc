// The sequencer: the order-list walk, the position and row effects, the pitch effects as the
// FM output sends them, the note flags, and the guard against patterns beyond the song block.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "player_test_support.h"

namespace voxar::player {
namespace {

using testing::Bench;
using testing::RegValue;

using Step = std::pair<int, int>;  // position, row

// The position and row that each of `ticks` ticks reads (the state before the tick).
std::vector<Step> Walk(Bench& bench, size_t ticks) {
    std::vector<Step> steps;
    for (size_t i = 0; i < ticks; ++i) {
        steps.push_back({bench.player.QueryPlayPosition(), bench.player.QueryPlayRow()});
        bench.RunTicks(1);
    }
    return steps;
}

// A row a tick, and position p plays pattern p.
Bench OneRowATick(uint8_t tracks) {
    return Bench(tracks, PlayerOptions{.TicksPerRowAtStart = 1});
}

std::vector<Step> Rows(int position, int first, int last) {
    std::vector<Step> steps;
    for (int r = first; r <= last; ++r)
        steps.push_back({position, r});
    return steps;
}
std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct WalkCase {
    const char* name;
    uint8_t start, last, restart;
    uint8_t row, track, command, xy;  // the one effect, in the pattern of the start position
    std::vector<Step> expected;
};

TEST(SequencerWalk, OrderListAndPositionEffects) {
    const WalkCase cases[] = {
        {"plain walk to the restart", 2, 3, 1, 0, 0, 0, 0,
         Join({Rows(2, 0, 63), Rows(3, 0, 63), Rows(1, 0, 1)})},
        {"C05 in row 10", 2, 6, 0, 10, 0, 0xC, 0x05, Join({Rows(2, 0, 10), Rows(5, 0, 1)})},
        {"C05 beyond the last position", 2, 4, 1, 10, 0, 0xC, 0x05,
         Join({Rows(2, 0, 10), Rows(1, 0, 1)})},
        {"C00", 2, 6, 3, 10, 0, 0xC, 0x00, Join({Rows(2, 0, 10), Rows(0, 0, 1)})},
        {"F00 in row 5", 2, 6, 1, 5, 0, 0xF, 0x00, Join({Rows(2, 0, 5), Rows(1, 0, 1)})},
        {"F00 with restart 0", 2, 6, 0, 5, 0, 0xF, 0x00, Join({Rows(2, 0, 5), Rows(0, 0, 1)})},
        {"F00 at the last row of the last position", 3, 3, 1, 63, 0, 0xF, 0x00,
         Join({Rows(3, 0, 63), Rows(1, 0, 1)})},
        {"F01 in row 5", 2, 6, 0, 5, 0, 0xF, 0x01, Join({Rows(2, 0, 5), Rows(3, 0, 1)})},
        {"F01 at the last position", 3, 3, 2, 5, 0, 0xF, 0x01,
         Join({Rows(3, 0, 5), Rows(2, 0, 1)})},
        {"F03 does nothing", 2, 2, 0, 5, 0, 0xF, 0x03, Join({Rows(2, 0, 63), Rows(0, 0, 1)})},
        {"D and E do nothing", 1, 1, 0, 5, 0, 0xD, 0x05, Join({Rows(1, 0, 63), Rows(0, 0, 0)})},
        {"C in a track of its own", 2, 6, 0, 10, 3, 0xC, 0x05,
         Join({Rows(2, 0, 10), Rows(5, 0, 1)})},
    };
    for (const WalkCase& k : cases) {
        Bench bench = OneRowATick(4);
        for (uint8_t p = 0; p < 8; ++p)
            bench.SetOrder(p, p);
        bench.SetCell(k.start, k.row, k.track, {0, 0, k.command, k.xy});
        bench.StartFm(testing::kNoWaits, k.last, k.restart, k.start);
        EXPECT_EQ(Walk(bench, k.expected.size()), k.expected) << k.name;
    }
}

// The host follows the song by the first rows played at the restart position (entries) and those
// the walk came back for (returns): a wrap, F00 or a jump count, the step onto it does not.
TEST(SequencerWalk, EntriesAndReturnsOfTheRestartPosition) {
    struct Case {
        const char* name;
        uint8_t start, last, restart;
        uint8_t position, row, command, xy;  // one effect (command 0: none)
        size_t ticks;
        uint16_t entries, returns;
    };
    const Case cases[] = {
        {"the start at the restart position", 0, 1, 0, 0, 0, 0, 0, 1, 1, 0},
        {"the wrap past the last position", 0, 1, 0, 0, 0, 0, 0, 129, 2, 1},
        {"the step onto it, then the wrap", 0, 2, 1, 0, 0, 0, 0, 64 + 128 + 1, 2, 1},
        {"the step onto it only", 0, 2, 1, 0, 0, 0, 0, 64 + 1, 1, 0},
        {"F00 back to it", 0, 4, 1, 2, 5, 0xF, 0x00, 64 + 64 + 6 + 1, 2, 1},
        {"C01 back to it", 0, 4, 1, 2, 5, 0xC, 0x01, 64 + 64 + 6 + 1, 2, 1},
        {"C01 onto it from the position before", 0, 4, 1, 0, 5, 0xC, 0x01, 6 + 1, 1, 0},
        {"C00 elsewhere never returns", 0, 4, 2, 3, 5, 0xC, 0x00, 3 * 64 + 6 + 2 * 64 + 1, 2, 0},
        {"F00 onto itself", 0, 4, 0, 0, 5, 0xF, 0x00, 6 + 6 + 1, 3, 2},
    };
    for (const Case& k : cases) {
        Bench bench = OneRowATick(1);
        for (uint8_t p = 0; p < 8; ++p)
            bench.SetOrder(p, p);
        if (k.command != 0) bench.SetCell(k.position, k.row, 0, {0, 0, k.command, k.xy});
        bench.StartFm(testing::kNoWaits, k.last, k.restart, k.start);
        bench.RunTicks(k.ticks);
        EXPECT_EQ(bench.player.QueryRestartEntries(), k.entries) << k.name;
        EXPECT_EQ(bench.player.QueryRestartReturns(), k.returns) << k.name;
    }
}

TEST(SequencerWalk, TheLastCellOfARowThatMovesThePositionWins) {
    Bench bench = OneRowATick(4);
    for (uint8_t p = 0; p < 8; ++p)
        bench.SetOrder(p, p);
    bench.SetCell(0, 3, 0, {0, 0, 0xC, 0x06});
    bench.SetCell(0, 3, 2, {0, 0, 0xC, 0x04});
    bench.StartFm(testing::kNoWaits, 7, 0, 0);
    EXPECT_EQ(Walk(bench, 6), Join({Rows(0, 0, 3), Rows(4, 0, 1)}));
}

TEST(SequencerWalk, EffectsInTracksBeyondTheDrivenChannelsAreIgnored) {
    struct Case {
        bool speaker;
        uint8_t tracks, first_ignored;
    };
    for (const Case& k : {Case{false, 12, 9}, Case{true, 3, 1}}) {
        Bench bench = OneRowATick(k.tracks);
        for (uint8_t p = 0; p < 8; ++p)
            bench.SetOrder(p, p);
        for (uint8_t t = k.first_ignored; t < k.tracks; ++t) {
            bench.SetCell(0, 1, t, {0, 0, 0xC, 0x05});
            bench.SetCell(0, 2, t, {0, 0, 0xB, 0x07});
            bench.SetCell(0, 3, t, {0, 0, 0xF, 0x00});
            bench.SetCell(0, 4, t, {0, 0, 0xF, 0x01});
        }
        if (k.speaker) {
            bench.StartSpeaker(7, 0);
        } else {
            bench.StartFm(testing::kNoWaits, 7, 0, 0);
        }
        EXPECT_EQ(Walk(bench, 66), Join({Rows(0, 0, 63), Rows(1, 0, 1)}))
            << (k.speaker ? "speaker" : "FM");
        EXPECT_EQ(bench.player.state().TicksPerRow, 1);
    }
}

// Patterns whose data the song block does not wholly hold play as empty rows, and nothing
// beyond the block is read. With T = 4 a pattern is 1024 bytes: the 128 KB block holds 111 of
// them after the song area, and pattern 111 reaches 276 bytes beyond its end.
TEST(SequencerWalk, PatternsBeyondTheSongBlockPlayAsEmptyRows) {
    struct Case {
        uint8_t pattern;
        bool plays;
    };
    for (const Case& k : {Case{110, true}, Case{111, false}, Case{200, false}}) {
        Bench bench = OneRowATick(4);
        bench.SetOrder(0, k.pattern);
        bench.SetOrder(1, 0);
        bench.SetCell(k.pattern, 0, 0, {0x4A, 0, 0xB, 0x02});
        bench.SetCell(k.pattern, 1, 0, {0x4A, 0, 0xF, 0x01});
        bench.StartFm(testing::kNoWaits, 1, 0, 0);
        const size_t reset = bench.opl.size();
        bench.RunTicks(3);
        EXPECT_EQ(bench.opl.size() > reset, k.plays) << "pattern " << int{k.pattern};
        EXPECT_EQ(bench.player.state().TicksPerRow, k.plays ? 2 : 1);
        EXPECT_EQ(bench.song.outside_reads(), 0u) << "pattern " << int{k.pattern};
        if (!k.plays) {
            bench.RunTicks(62);  // the empty pattern still lasts 64 rows
            EXPECT_EQ(bench.player.QueryPlayPosition(), 1);
            EXPECT_EQ(bench.player.QueryPlayRow(), 1);
        }
    }
}

// The A0h and B0h values the FM output wrote for channel 0, one pair per tick that wrote.
std::vector<uint16_t> Pitches(const Bench& bench) {
    std::vector<uint16_t> pitches;
    uint8_t low = 0;
    for (const auto& w : bench.opl) {
        if (w.reg == 0xA0) low = w.value;
        if (w.reg == 0xB0 && w.value != 0)
            pitches.push_back(static_cast<uint16_t>(w.value << 8 | low));
    }
    return pitches;
}

TEST(SequencerEffects, TheEightBitRetriggerCounterSnapsThePitchBackEvery256Ticks) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {0x4A, 0, 0x2, 0x01});  // 1241h, up 1 a tick, no effect A
    bench.StartFm();
    bench.RunTicks(260);
    const std::vector<uint16_t> pitches = Pitches(bench);
    ASSERT_EQ(pitches.size(), 260u);
    for (size_t k = 0; k < 256; ++k)
        ASSERT_EQ(pitches[k], 0x3241 + k) << "tick " << k;
    EXPECT_EQ(pitches[256], 0x3241);  // the counter wrapped to 0, the period of no effect A
    EXPECT_EQ(pitches[257], 0x3242);
}

TEST(SequencerEffects, A01HoldsTheBasePitchAgainstASlide) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {0x4A, 0, 0x2, 0x03});
    bench.SetCell(0, 1, 0, {0, 0, 0xA, 0x01});
    bench.StartFm();
    bench.RunTicks(12);
    const std::vector<uint16_t> pitches = Pitches(bench);
    ASSERT_EQ(pitches.size(), 12u);
    EXPECT_EQ(pitches[6], 0x3241 + 6 * 3);
    EXPECT_EQ(pitches[7], 0x3241 + 7 * 3);  // the row's own tick still slid
    for (size_t k = 8; k < 12; ++k)
        EXPECT_EQ(pitches[k], 0x3241) << "tick " << k;
}

TEST(SequencerEffects, Effect000KeepsTheArpeggioUntilTheNextNote) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {0x4A, 0, 0x0, 0x47});
    bench.SetCell(0, 1, 0, {0, 0, 0x0, 0x00});
    bench.SetCell(0, 2, 0, {0x4A, 0, 0x0, 0x00});
    bench.StartFm();
    bench.RunTicks(16);
    const auto ticks = bench.WritesByTick();
    EXPECT_EQ(ticks[0], (std::vector<RegValue>{{0xB0, 0x00}, {0xA0, 0x88}, {0xB0, 0x32}}));
    EXPECT_EQ(ticks[1], (std::vector<RegValue>{{0xA0, 0xFA}, {0xB0, 0x31}}));
    EXPECT_EQ(ticks[7], (std::vector<RegValue>{{0xA0, 0xFA}, {0xB0, 0x31}}));
    EXPECT_EQ(ticks[8], (std::vector<RegValue>{{0xA0, 0x88}, {0xB0, 0x32}}));
    EXPECT_EQ(ticks[14], (std::vector<RegValue>{{0xB0, 0x00}, {0xA0, 0x41}, {0xB0, 0x32}}));
    EXPECT_TRUE(ticks[15].empty());
}

TEST(SequencerNoteFlags, TakenOnceKeptAfterTheStopAndZeroBeyondTheNineSlots) {
    Bench bench(3);
    bench.SetCell(0, 0, 0, {0x4A, 0, 0, 0});
    bench.SetCell(0, 0, 2, {0x4A, 0, 0, 0});
    bench.StartFm();
    EXPECT_EQ(bench.player.TakeNoteFlag(2), 0);
    bench.RunTicks(1);
    bench.player.StopFmPlayer();
    EXPECT_EQ(bench.player.TakeNoteFlag(2), 0xFF);  // track 0 on channel 2
    EXPECT_EQ(bench.player.TakeNoteFlag(2), 0);
    EXPECT_EQ(bench.player.TakeNoteFlag(1), 0);
    for (uint16_t slot = 9; slot < 18; ++slot)
        EXPECT_EQ(bench.player.TakeNoteFlag(slot), 0) << slot;
    EXPECT_EQ(bench.player.QueryPlayRow(), 1);
    EXPECT_EQ(bench.player.QueryPlayPosition(), 0);
    // Slot 0 (track 2) was never taken; a new start clears it.
    bench.StartFm();
    EXPECT_EQ(bench.player.TakeNoteFlag(0), 0);
}

}  // namespace
}  // namespace voxar::player

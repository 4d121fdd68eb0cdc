// The player's edge cases, from the register log of the real executable run headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fmplay_run.h"
#include "pc/timing.h"
#include "song_file.h"

namespace voxar::fmplay::testing {
namespace {

constexpr uint8_t kNoteA = 0x41;  // octave 4, C
constexpr uint8_t kNoteB = 0x48;  // octave 4, G
constexpr uint8_t kSpeedCommand = 0x0B;
// What a tick adds to the period: PIT channel 0 is programmed again a few port accesses after
// the edge that started the tick (interrupt entry 12 ticks, then the writes, 1 tick each).
constexpr pc::Tick kReprogramDrift = 32;

// A note on every row of every track, instrument 1.
void NotesEverywhere(SongFile& song, uint8_t pattern = 0) {
    for (uint8_t row = 0; row < 64; ++row)
        for (uint8_t track = 0; track < song.tracks; ++track)
            song.cells.push_back({pattern, row, track, kNoteA, 1, 0, 0});
}

// The whole log as text, to compare two runs.
std::string Text(const OplTrace& trace) {
    std::string text;
    for (const LoggedWrite& w : trace.writes)
        text += std::to_string(w.tick) + " " + std::to_string(w.reg) + " " +
                std::to_string(w.value) + "\n";
    return text;
}

std::vector<KeyOn> OnChannel(const std::vector<KeyOn>& all, uint8_t channel) {
    std::vector<KeyOn> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [channel](const KeyOn& k) { return k.channel == channel; });
    return out;
}

// Every gap between successive key-ons is `rows` rows of 4 ticks of `divisor`.
void ExpectRowsApart(const std::vector<KeyOn>& keys, pc::Tick divisor, pc::Tick rows,
                     const std::string& what) {
    ASSERT_GE(keys.size(), 3u) << what;
    for (size_t i = 1; i < keys.size(); ++i) {
        const pc::Tick gap = keys[i].tick - keys[i - 1].tick;
        EXPECT_GE(gap, rows * 4 * divisor) << what << " gap " << i;
        EXPECT_LE(gap, rows * 4 * (divisor + kReprogramDrift)) << what << " gap " << i;
    }
}

TEST(FmplayTrace, TwelveTracksPlayTheFirstNineAndIgnoreTheEffectsOfTheRest) {
    SongFile song;
    song.tracks = 12;  // the default divisor: nine notes with their waits fit in one tick
    NotesEverywhere(song);
    // Speed 1 on every row and, on row 0, a jump back to position 0 in the tracks beyond the
    // ninth: neither may act. Row 1 has a note of its own, heard only if row 0 does not jump.
    for (auto& cell : song.cells) {
        if (cell.track == 9) cell.command = kSpeedCommand, cell.xy = 1;
        if (cell.track == 11 && cell.row == 0) cell.command = 0x0C, cell.xy = 0x00;
        if (cell.track == 0 && cell.row == 1) cell.note = kNoteB;
    }
    SongRun run = PlaySong(song.Bytes(), "wait 40\nkey space\nwait 5\n");
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
    std::vector<KeyOn> keys = KeyOns(run.trace);
    std::set<uint8_t> channels;
    for (const KeyOn& k : keys)
        channels.insert(k.channel);
    EXPECT_EQ(channels, (std::set<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const std::vector<KeyOn> first_track = OnChannel(keys, 8);  // track 0: the highest channel
    for (uint8_t c = 0; c < 9; ++c)
        EXPECT_EQ(OnChannel(keys, c).size(), first_track.size()) << "channel " << int(c);
    ExpectRowsApart(first_track, 0x428F, 1, "12 tracks");
    ASSERT_GE(first_track.size(), 3u);
    EXPECT_NE(first_track[1].fnumber_low, first_track[0].fnumber_low) << "row 1 was played";
    EXPECT_EQ(first_track[2].fnumber_low, first_track[0].fnumber_low);
}

TEST(FmplayTrace, RowsLastFourTicksOfTheHeadersDivisorReadItsOwnWay) {
    struct Case {
        const char* field;  // the divisor field as the file holds it
        pc::Tick divisor;   // what the timer then runs at
    };
    const Case cases[] = {
        {"428F", 0x428F},
        {"4a8f", 0x6AAF},  // lower case: 6Ah, 6A8h, 6A80h OR 2Fh
        {"0100", 0x1000},  // the timer never runs faster than 1000h
    };
    for (const Case& c : cases) {
        SongFile song;
        NotesEverywhere(song);
        song.raw_fields[28] = c.field;
        SongRun run = PlaySong(song.Bytes(), "wait 60\nkey space\nwait 5\n");
        EXPECT_EQ(run.outcome.status, 0) << c.field << run.outcome.err;
        ExpectRowsApart(OnChannel(KeyOns(run.trace), 0), c.divisor, 1, c.field);
    }
}

TEST(FmplayTrace, ALowerCaseInstrumentCountPlacesThePatternsWhereItsReadingSays) {
    // "0a" reads as 2Ah = 42: the patterns follow instrument 42, as with "2A".
    std::string traces[2];
    const char* fields[] = {"0a", "2A"};
    for (int i = 0; i < 2; ++i) {
        SongFile song;
        song.instruments = 42;
        song.divisor = 0x1000;
        song.cells.push_back({0, 0, 0, kNoteB, 1, 0, 0});
        song.raw_fields[22] = fields[i];
        SongRun run = PlaySong(song.Bytes(), "wait 30\nkey space\nwait 5\n");
        EXPECT_EQ(run.outcome.status, 0) << fields[i];
        std::vector<KeyOn> keys = KeyOns(run.trace);
        ASSERT_EQ(keys.size(), 1u) << fields[i];
        traces[i] = Text(run.trace);
    }
    EXPECT_EQ(traces[0], traces[1]);
}

TEST(FmplayTrace, WithLastPositionZeroThePatternAtPositionZeroRepeats) {
    struct Case {
        uint32_t length;              // positions
        std::vector<uint8_t> period;  // the pattern notes heard, repeating from the start
    };
    const Case cases[] = {
        {1, {kNoteA}}, {2, {kNoteA, kNoteB}},  // the control: position 1 is heard when it is played
    };
    for (const Case& c : cases) {
        SongFile song;
        song.patterns = 2;
        song.length = c.length;
        song.divisor = 0x1000;
        song.order = {0, 1};
        song.cells.push_back({0, 0, 0, kNoteA, 1, 0, 0});
        song.cells.push_back({1, 0, 0, kNoteB, 1, 0, 0});
        SongRun run = PlaySong(song.Bytes(), "wait 200\nkey space\nwait 5\n");
        std::vector<KeyOn> keys = KeyOns(run.trace);
        ASSERT_GE(keys.size(), 3u) << c.length;
        ExpectRowsApart(keys, 0x1000, 64, "one note a pattern");
        // Each note has its own pitch; the first key-on tells which is kNoteA's.
        for (size_t i = 0; i < keys.size(); ++i) {
            const bool is_a = keys[i].fnumber_low == keys[0].fnumber_low &&
                              keys[i].block_and_high == keys[0].block_and_high;
            EXPECT_EQ(is_a, c.period[i % c.period.size()] == kNoteA) << c.length << " key " << i;
        }
    }
}

TEST(FmplayTrace, AKeyStopsAllNineChannelsAndTheProgramEndsByItself) {
    SongFile song;  // one track: only channel 0 ever sounds
    NotesEverywhere(song);
    SongRun run = PlaySong(song.Bytes(), "wait 30\nkey space\nwait 1000\n");
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(run.outcome.out, "");
    EXPECT_EQ(run.outcome.err, "");
    ASSERT_TRUE(run.trace.end.has_value());
    // Long before the script's last wait is over: the program ended itself after the key.
    EXPECT_LT(*run.trace.end, pc::retrace_start(40));
    EXPECT_GT(*run.trace.end, pc::retrace_start(30));

    const uint8_t carrier_offsets[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
    std::vector<std::pair<uint8_t, uint8_t>> expected;
    for (int c = 8; c >= 0; --c) {
        expected.push_back({static_cast<uint8_t>(0xB0 + c), 0x00});
        expected.push_back({static_cast<uint8_t>(0x43 + carrier_offsets[c]), 0xFF});
    }
    ASSERT_GE(run.trace.writes.size(), expected.size());
    std::vector<std::pair<uint8_t, uint8_t>> last;
    for (size_t i = run.trace.writes.size() - expected.size(); i < run.trace.writes.size(); ++i)
        last.push_back({run.trace.writes[i].reg, run.trace.writes[i].value});
    EXPECT_EQ(last, expected);
    // The stop writes come after the key, nothing sounds after them.
    EXPECT_GT(run.trace.writes[run.trace.writes.size() - expected.size()].tick,
              pc::retrace_start(30));
}

}  // namespace
}  // namespace voxar::fmplay::testing

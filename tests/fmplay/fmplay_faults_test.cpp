// Files the player cannot play end it with a message and status 1; files it can play despite
// their faults play as far as they go. The real executable, run headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fmplay/layout.h"
#include "fmplay_run.h"
#include "song_file.h"

namespace voxar::fmplay::testing {
namespace {

constexpr uint8_t kNoteA = 0x41;
constexpr uint8_t kNoteB = 0x48;
constexpr uint8_t kNoteC = 0x4C;

TEST(FmplayFaults, AFileItCannotPlayEndsItWithAMessageAndStatusOne) {
    enum class Present { kNothing, kFile, kFolder };  // what ZUZOVIZ.VXR is
    struct Case {
        const char* what;
        Present present;
        SongFile song;
        const char* message;
    };
    SongFile too_many_tracks;
    too_many_tracks.tracks = 33;
    SongFile no_header;
    no_header.cut_at = 30;
    SongFile too_large;  // one byte more than the buffer holds
    too_large.length_value = kBufferBytes + 11 + 1;
    const Case cases[] = {
        {"missing", Present::kNothing, {}, "FMPLAY: CANNOT OPEN ZUZOVIZ.VXR\n"},
        {"a folder", Present::kFolder, {}, "FMPLAY: CANNOT OPEN ZUZOVIZ.VXR\n"},
        {"33 tracks", Present::kFile, too_many_tracks,
         "FMPLAY: ZUZOVIZ.VXR HAS MORE THAN 32 TRACKS\n"},
        {"30 bytes", Present::kFile, no_header, "FMPLAY: ZUZOVIZ.VXR IS SHORTER THAN ITS HEADER\n"},
        {"too large", Present::kFile, too_large, "FMPLAY: ZUZOVIZ.VXR IS TOO LARGE TO PLAY\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        if (c.present == Present::kFile) WriteFile(folder.file("ZUZOVIZ.VXR"), c.song.Bytes());
        if (c.present == Present::kFolder)
            std::filesystem::create_directory(folder.file("ZUZOVIZ.VXR"));
        WriteFile(folder.file("s.txt"), "wait 30\nkey space\nwait 30\n");
        Outcome o = RunFmplayBinary(folder, "--headless --script s.txt --opl-log opl.log");
        EXPECT_EQ(o.status, 1) << c.what;
        EXPECT_EQ(o.err, c.message) << c.what;
        EXPECT_EQ(o.out, "") << c.what;
        // Refused before the player started: not one synthesizer write.
        OplTrace trace = ParseOplLog(ReadFile(folder.file("opl.log")).value_or(""));
        EXPECT_TRUE(trace.writes.empty()) << c.what;
        EXPECT_TRUE(trace.end.has_value()) << c.what;
    }
}

TEST(FmplayFaults, ThirtyTwoTracksAndABlockFillingTheBufferStillPlay) {
    SongFile widest;
    widest.tracks = 32;
    widest.divisor = 0x1000;
    widest.cells.push_back({0, 0, 0, kNoteA, 1, 0, 0});
    SongFile fullest;  // the length value announces exactly the buffer
    fullest.length_value = kBufferBytes + 11;
    fullest.divisor = 0x1000;
    fullest.cells.push_back({0, 0, 0, kNoteA, 1, 0, 0});
    for (const SongFile& song : {widest, fullest}) {
        SongRun run = PlaySong(song.Bytes(), "wait 30\nkey space\nwait 5\n");
        EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
        EXPECT_EQ(run.outcome.err, "");
        EXPECT_EQ(KeyOns(run.trace).size(), 1u) << song.tracks;
    }
}

// The notes heard at the start of each pattern, as indices into `notes` by pitch.
std::vector<size_t> PatternsHeard(const OplTrace& trace, const std::vector<KeyOn>& reference) {
    std::vector<size_t> heard;
    for (const KeyOn& k : KeyOns(trace)) {
        size_t which = reference.size();
        for (size_t i = 0; i < reference.size(); ++i)
            if (reference[i].fnumber_low == k.fnumber_low &&
                reference[i].block_and_high == k.block_and_high)
                which = i;
        heard.push_back(which);
    }
    return heard;
}

TEST(FmplayFaults, ARestartPositionPastTheLastPositionPlaysFromPositionZero) {
    // Three patterns, one note each; the song is two positions long.
    auto song_with_restart = [](uint32_t restart) {
        SongFile song;
        song.patterns = 3;
        song.length = 2;
        song.restart = restart;
        song.divisor = 0x1000;
        song.order = {0, 1, 2};
        song.cells = {
            {0, 0, 0, kNoteA, 1, 0, 0}, {1, 0, 0, kNoteB, 1, 0, 0}, {2, 0, 0, kNoteC, 1, 0, 0}};
        return song;
    };
    // Pitches of the three notes, from a run that plays all three positions.
    SongFile all = song_with_restart(0);
    all.length = 3;
    std::vector<KeyOn> reference = KeyOns(PlaySong(all.Bytes(), "wait 200\nkey space\n").trace);
    ASSERT_GE(reference.size(), 3u);
    reference.resize(3);

    struct Case {
        uint32_t restart;
        std::vector<size_t> patterns;
    };
    const Case cases[] = {
        {2, {0, 1, 0, 1}},  // behind the last position (1): from position 0
        {1, {0, 1, 1, 1}},  // the control: a restart inside the song is kept
    };
    for (const Case& c : cases) {
        SongRun run =
            PlaySong(song_with_restart(c.restart).Bytes(), "wait 260\nkey space\nwait 5\n");
        std::vector<size_t> heard = PatternsHeard(run.trace, reference);
        ASSERT_GE(heard.size(), c.patterns.size()) << c.restart;
        heard.resize(c.patterns.size());
        EXPECT_EQ(heard, c.patterns) << c.restart;
    }
}

TEST(FmplayFaults, ABlockAboveSixtyFourKilobytesPlaysItsLastPattern) {
    // 8 tracks, no instruments: pattern 40 starts at 276 + 40 x 2048 = 82196, past 64 KB. The
    // low 16 bits of the length value alone (491Fh) would not even reach it.
    SongFile song;
    song.tracks = 8;
    song.instruments = 0;
    song.patterns = 41;
    song.divisor = 0x1000;
    song.order = {40};
    song.cells.push_back({40, 0, 0, kNoteA, 0, 0, 0});
    ASSERT_GT(song.PatternOffset(40), 0xFFFFu);
    SongRun run = PlaySong(song.Bytes(), "wait 30\nkey space\nwait 5\n");
    EXPECT_EQ(run.outcome.status, 0);
    std::vector<KeyOn> keys = KeyOns(run.trace);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].channel, 7);  // track 0 of 8
}

TEST(FmplayFaults, AnOrderEntryPastTheBufferPlaysEmptyRows) {
    // 32 tracks: pattern 255 would start 2 MB into the buffer, far past its end.
    SongFile song;
    song.tracks = 32;
    song.divisor = 0x1000;
    song.length = 2;
    song.order = {255, 0};
    song.cells.push_back({0, 0, 0, kNoteA, 1, 0, 0});
    SongRun run = PlaySong(song.Bytes(), "wait 100\nkey space\nwait 5\n");
    EXPECT_EQ(run.outcome.status, 0);
    std::vector<KeyOn> keys = KeyOns(run.trace);
    // 64 silent rows at position 0, then the note of position 1.
    ASSERT_EQ(keys.size(), 1u);
    SongRun straight = PlaySong(song.Bytes(), "wait 1\nkey space\nwait 5\n");
    ASSERT_FALSE(straight.trace.writes.empty());
    EXPECT_GE(keys[0].tick - straight.trace.writes.front().tick, 64u * 4 * 0x1000);
}

}  // namespace
}  // namespace voxar::fmplay::testing

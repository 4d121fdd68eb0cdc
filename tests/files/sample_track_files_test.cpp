// Sample files (one instrument record) and track files (one track of one pattern): their bytes,
// loading into another instrument or another song, the headers refused and accepted, files cut
// short, the marked track past NUM PATT, and saves that fail keeping the old file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "files/sample_file.h"
#include "files/track_file.h"
#include "files_fixture.h"

namespace voxar::files::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSampleHeader = "VSPL" + std::string(45, ' ') + "\x1A";
const std::string kTrackHeader = "VOXR" + std::string(45, ' ') + "\x1A";
const std::string kTrailer = "[ZEPHYRINE]";
const std::string kSampleFormat = "NOT GOOD VOXAREL SAMPLE FORMAT!";
const std::string kTrackFormat = "ERROR: FILE IS NOT A GOOD VOXAREL FORMAT!";
const std::string kOldFile = "the previous file, which no failed save may touch";

uint32_t Record(uint32_t instrument) {
    return kSong + 276 + 64 * (instrument - 1);
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class SampleFileTest : public FilesFixture {
  protected:
    SampleFileTest() {
        open_song(4, 2);
        state_.InstrumentCount = 10;
        fill(Record(1), 10 * 64, 0x31);
    }
};

TEST_F(SampleFileTest, InstrumentThreeSavedAndLoadedIntoSeven) {
    const std::vector<uint8_t> three = memory(Record(3), 64);
    const std::vector<uint8_t> six = memory(Record(6), 64), eight = memory(Record(8), 64);
    state_.CurrentInstrument = 3;
    SaveSampleFile(pc_, state_, "THREE.SPL");
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(read("THREE.SPL"), kSampleHeader + Text(three) + kTrailer);
    state_.CurrentInstrument = 7;
    LoadSampleFile(pc_, state_, "THREE.SPL");
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(memory(Record(7), 64), three) << "name and sound parameters together";
    EXPECT_EQ(memory(Record(6), 64), six);
    EXPECT_EQ(memory(Record(8), 64), eight);
}

TEST_F(SampleFileTest, OnlyTheExactHeaderAndAWholeRecordLoad) {
    const std::string record(64, 'r');
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"a whole file", kSampleHeader + record + kTrailer, true},
        {"114 bytes, no trailer", kSampleHeader + record, true},
        {"one blank too few", "VSPL" + std::string(44, ' ') + "\x1A" + record + kTrailer, false},
        {"lower case", "vspl" + std::string(45, ' ') + "\x1A" + record + kTrailer, false},
        {"no end-of-file character", "VSPL" + std::string(46, ' ') + record + kTrailer, false},
        {"a track file", kTrackHeader + std::string(256, 'r') + kTrailer, false},
        {"113 bytes", kSampleHeader + record.substr(0, 63), false},
        {"the header alone", kSampleHeader, false},
        {"empty", "", false},
    };
    state_.CurrentInstrument = 5;
    for (const Case& c : cases) {
        fill(Record(5), 64, 0x77);
        const std::vector<uint8_t> before = memory(Record(1), 10 * 64);
        write("IN.SPL", c.bytes);
        state_.StatusMessage.clear();
        LoadSampleFile(pc_, state_, "IN.SPL");
        if (c.loads) {
            EXPECT_EQ(state_.StatusMessage, "") << c.what;
            EXPECT_EQ(Text(memory(Record(5), 64)), record) << c.what;
        } else {
            EXPECT_EQ(state_.StatusMessage, kSampleFormat) << c.what;
            EXPECT_EQ(memory(Record(1), 10 * 64), before) << c.what;
        }
    }
}

// With no current instrument neither command opens, creates or changes anything: a missing
// file raises no error, an existing one stays, the records stay.
TEST_F(SampleFileTest, NoCurrentInstrumentTouchesNothing) {
    state_.CurrentInstrument = 0;
    const std::vector<uint8_t> before = memory(kSong, 16660);
    write("OLD.SPL", kOldFile);
    SaveSampleFile(pc_, state_, "OLD.SPL");
    SaveSampleFile(pc_, state_, "NEW.SPL");
    LoadSampleFile(pc_, state_, "MISSING.SPL");
    write("GOOD.SPL", kSampleHeader + std::string(64, 'g'));
    LoadSampleFile(pc_, state_, "GOOD.SPL");
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(read("OLD.SPL"), kOldFile);
    EXPECT_FALSE(fs::exists(file("NEW.SPL")));
    EXPECT_EQ(memory(kSong, 16660), before);
}

TEST_F(SampleFileTest, AMissingFileLoadsNothingAndSaysSo) {
    state_.CurrentInstrument = 2;
    const std::vector<uint8_t> before = memory(Record(2), 64);
    LoadSampleFile(pc_, state_, "NONE.SPL");
    EXPECT_EQ(state_.StatusMessage, "VX-DOS: ERROR N\xF8 53 FOUND!");
    EXPECT_EQ(memory(Record(2), 64), before);
    EXPECT_FALSE(fs::exists(file("NONE.SPL")));
}

class TrackFileTest : public FilesFixture {
  protected:
    std::vector<uint8_t> track(uint32_t p, uint32_t t) {
        std::vector<uint8_t> bytes;
        for (uint32_t r = 0; r < 64; ++r) {
            const song::Cell c = song::ReadCell(pc_, state_, p, r, t);
            bytes.insert(bytes.end(), {c.note, c.instrument, c.command, c.parameter});
        }
        return bytes;
    }
    uint32_t pattern_bytes() const {
        return static_cast<uint32_t>(state_.PatternCount) * state_.TrackCount * 256;
    }
};

// Track 5 of pattern 2 of a six-track song, loaded into track 2 of pattern 1 of a three-track
// song: row by row unchanged, every other cell kept.
TEST_F(TrackFileTest, ATrackSavedAndLoadedIntoASongOfAnotherTrackCount) {
    open_song(6, 4);
    fill(kPatterns, pattern_bytes(), 0x10);
    const std::vector<uint8_t> saved = track(2, 5);
    state_.TrackClipboard = 0x0205;
    SaveTrackFile(pc_, state_, "FIVE.TRK");
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(read("FIVE.TRK"), kTrackHeader + Text(saved) + kTrailer);

    open_song(3, 2);
    fill(kPatterns, pattern_bytes(), 0x90);
    std::vector<uint8_t> expected = memory(kPatterns, pattern_bytes());
    for (uint32_t r = 0; r < 64; ++r)
        std::copy_n(saved.begin() + r * 4, 4, expected.begin() + 768 + r * 12 + 8);
    state_.TrackClipboard = 0x0102;
    LoadTrackFile(pc_, state_, "FIVE.TRK");
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(memory(kPatterns, pattern_bytes()), expected);
}

// Only "VOXR" and two blanks are checked; a file that ends before its 64 cells is refused.
TEST_F(TrackFileTest, TheHeaderIsCheckedOnItsFirstSixBytes) {
    const std::string cells(256, 'c');
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"a whole file", kTrackHeader + cells + kTrailer, true},
        {"differs after six bytes", "VOXR  " + std::string(44, '#') + cells, true},
        {"306 bytes", kTrackHeader + cells, true},
        {"a blank short", "VOXR X" + std::string(44, ' ') + cells, false},
        {"a song file", "VOXARL NC " + std::string(40, ' ') + cells, false},
        {"lower case", "voxr  " + std::string(44, ' ') + cells, false},
        {"305 bytes", kTrackHeader + cells.substr(0, 255), false},
        {"the first six bytes alone", "VOXR  ", false},
    };
    open_song(2, 1);
    state_.TrackClipboard = 1;
    for (const Case& c : cases) {
        fill(kPatterns, 512, 0x44);
        const std::vector<uint8_t> before = memory(kPatterns, 512);
        write("IN.TRK", c.bytes);
        state_.StatusMessage.clear();
        LoadTrackFile(pc_, state_, "IN.TRK");
        if (c.loads) {
            EXPECT_EQ(state_.StatusMessage, "") << c.what;
            EXPECT_EQ(Text(track(0, 1)), cells) << c.what;
        } else {
            EXPECT_EQ(state_.StatusMessage, kTrackFormat) << c.what;
            EXPECT_EQ(memory(kPatterns, 512), before) << c.what;
        }
    }
}

// Without a mark the commands work on track 0 of pattern 0.
TEST_F(TrackFileTest, WithoutAMarkTrackZeroOfPatternZero) {
    open_song(4, 3);
    fill(kPatterns, pattern_bytes(), 0x21);
    const std::vector<uint8_t> zero = track(0, 0);
    SaveTrackFile(pc_, state_, "ZERO.TRK");
    EXPECT_EQ(read("ZERO.TRK").substr(50, 256), Text(zero));
    const std::vector<uint8_t> others = memory(kPatterns + 4, pattern_bytes() - 4);
    write("OTHER.TRK", kTrackHeader + std::string(256, 'o'));
    LoadTrackFile(pc_, state_, "OTHER.TRK");
    EXPECT_EQ(Text(track(0, 0)), std::string(256, 'o'));
    // Every other cell stays: compare all but track 0 of pattern 0.
    std::vector<uint8_t> now = memory(kPatterns + 4, pattern_bytes() - 4), then = others;
    for (uint32_t r = 1; r < 64; ++r)
        for (uint32_t i = 0; i < 4; ++i)
            now[r * 16 - 4 + i] = then[r * 16 - 4 + i] = 0;
    EXPECT_EQ(now, then);
}

// Pattern 130: its mark (130 x 256 + 1 = 8201h) is above 7FFFh, where a signed value would turn
// negative and reach below the pattern area.
TEST_F(TrackFileTest, ARoundTripOnPattern130) {
    open_song(2, 200);
    fill(kPatterns, pattern_bytes(), 0x03);
    const std::vector<uint8_t> whole = memory(kSong, 16660 + pattern_bytes());
    const std::vector<uint8_t> saved = track(130, 1);
    state_.TrackClipboard = 130 * 256 + 1;
    SaveTrackFile(pc_, state_, "P130.TRK");
    EXPECT_EQ(read("P130.TRK").substr(50, 256), Text(saved));
    for (uint32_t r = 0; r < 64; ++r)
        song::WriteCell(pc_, state_, 130, r, 1, {});
    LoadTrackFile(pc_, state_, "P130.TRK");
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(memory(kSong, 16660 + pattern_bytes()), whole);
}

// A mark on a pattern the song no longer has (NUM PATT lowered since): LOAD TRAC refuses with a
// message and opens nothing; SAVE TRAC saves the cells as they stand.
TEST_F(TrackFileTest, AMarkPastNumPattIsSavedButNotLoaded) {
    open_song(4, 6);
    fill(kPatterns, pattern_bytes(), 0x52);
    const std::vector<uint8_t> stale = track(5, 3);
    state_.TrackClipboard = 0x0503;
    state_.PatternCount = 5;
    SaveTrackFile(pc_, state_, "STALE.TRK");
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(read("STALE.TRK").substr(50, 256), Text(stale));
    const std::vector<uint8_t> before = memory(kPatterns, 6 * 1024);
    LoadTrackFile(pc_, state_, "STALE.TRK");
    EXPECT_EQ(state_.StatusMessage, "ERROR: MARKED TRACK NOT IN THE SONG, NOT LOADED!");
    EXPECT_EQ(memory(kPatterns, 6 * 1024), before);
    // The refusal comes before the file: a missing one raises no DOS error.
    state_.StatusMessage.clear();
    LoadTrackFile(pc_, state_, "MISSING.TRK");
    EXPECT_EQ(state_.StatusMessage, "ERROR: MARKED TRACK NOT IN THE SONG, NOT LOADED!");
}

// ---- Saves that fail keep the old file ------------------------------------------------------

struct SaveKind {
    const char* name;
    const char* file;
    size_t size;
    void (*save)(pc::Machine&, state::AppState&, std::string_view);
    const char* what;  // SAMPLE or TRACK in the messages
};
const SaveKind kKinds[] = {{"sample", "OLD.SPL", 125, SaveSampleFile, "SAMPLE"},
                           {"track", "OLD.TRK", 317, SaveTrackFile, "TRACK"}};

// A song with instrument 2 current and a full pattern area, on a machine with the faults.
struct SaveRun : FileMachine {
    explicit SaveRun(pc::DosFileFaults faults) : FileMachine(3072, std::move(faults)) {
        open_song(4, 2);
        state_.InstrumentCount = 3;
        state_.CurrentInstrument = 2;
        fill(kSong, 16660 + 2048, 0x61);
    }
};

// A full disk anywhere in the write: the old file byte for byte, and the message.
TEST(SampleAndTrackSaves, AFullDiskAtAnyByteKeepsTheOldFile) {
    for (const SaveKind& kind : kKinds) {
        for (uint64_t room :
             {uint64_t{0}, uint64_t{1}, uint64_t{49}, uint64_t{50}, uint64_t{kind.size - 12},
              uint64_t{kind.size - 1}, uint64_t{kind.size}}) {
            pc::DosFileFaults faults;
            faults.disk_full_after = room;
            SaveRun run(faults);
            run.write(kind.file, kOldFile);
            kind.save(run.pc_, run.state_, kind.file);
            if (room < kind.size) {
                EXPECT_EQ(run.read(kind.file), kOldFile) << kind.name << " " << room;
                EXPECT_EQ(run.state_.StatusMessage,
                          std::string("ERROR: DISK FULL, ") + kind.what + " NOT SAVED!")
                    << kind.name << " " << room;
            } else {
                EXPECT_EQ(run.read(kind.file).size(), kind.size) << kind.name;
                EXPECT_EQ(run.state_.StatusMessage, "") << kind.name;
            }
        }
    }
}

// A read-only file, a create refused and a crash before the replacement: the old file stays.
TEST(SampleAndTrackSaves, ARefusedSaveKeepsTheOldFile) {
    for (const SaveKind& kind : kKinds) {
        for (int fault = 0; fault < 2; ++fault) {
            pc::DosFileFaults faults;
            faults.refuse_create = fault == 1;
            SaveRun run(faults);
            run.write(kind.file, kOldFile);
            if (fault == 0) fs::permissions(run.file(kind.file), fs::perms(0444));
            kind.save(run.pc_, run.state_, kind.file);
            EXPECT_EQ(run.read(kind.file), kOldFile) << kind.name << " " << fault;
            EXPECT_EQ(run.state_.StatusMessage,
                      std::string("ERROR: FILE CANNOT BE WRITTEN, ") + kind.what + " NOT SAVED!")
                << kind.name << " " << fault;
        }
    }
}

// Both loaders open for reading only: read-only files load.
TEST(SampleAndTrackLoads, ReadOnlyFilesLoad) {
    FileMachine m;
    m.open_song(2, 1);
    m.state_.InstrumentCount = 1;
    m.state_.CurrentInstrument = 1;
    m.write("LOCKED.SPL", kSampleHeader + std::string(64, 's'));
    m.write("LOCKED.TRK", kTrackHeader + std::string(256, 't'));
    for (const char* name : {"LOCKED.SPL", "LOCKED.TRK"})
        fs::permissions(m.file(name), fs::perms(0444));
    LoadSampleFile(m.pc_, m.state_, "LOCKED.SPL");
    LoadTrackFile(m.pc_, m.state_, "LOCKED.TRK");
    EXPECT_EQ(m.state_.StatusMessage, "");
    EXPECT_EQ(Text(m.memory(Record(1), 64)), std::string(64, 's'));
    EXPECT_EQ(m.memory(kPatterns, 4), (std::vector<uint8_t>{'t', 't', 't', 't'}));
}

// A crash between the last write and the replacement: the process ends there, and the old file
// is still whole.
TEST(SampleAndTrackSaves, ACrashBeforeTheReplacementKeepsTheOldFile) {
    constexpr int kCrashed = 86;
    for (const SaveKind& kind : kKinds) {
        host::testing::ScratchFolder keep;  // outlives the child's machine
        const std::string path = keep.file(kind.file);
        host::testing::WriteFile(path, kOldFile);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pc::DosFileFaults faults;
            faults.before_replace = [] { _exit(kCrashed); };
            pc::PcConfig config;
            config.host_current_directory = keep.path().string();
            config.file_faults = faults;
            pc::Pc pc(config);
            pc.cpu().load_flat_segment_limits();
            state::AppState state;
            state.Memory.SongAddress = kSong;
            state.Memory.PatternAreaAddress = kPatterns;
            state.Memory.ExtendedBlockSize = 3072;
            state.TrackCount = 4, state.PatternCount = 1, state.MaxPatterns = 64;
            state.CurrentInstrument = 1;
            kind.save(pc, state, kind.file);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << kind.name;
        EXPECT_EQ(WEXITSTATUS(status), kCrashed) << kind.name;
        EXPECT_EQ(host::testing::ReadFile(path).value_or(""), kOldFile) << kind.name;
    }
}

}  // namespace
}  // namespace voxar::files::testing

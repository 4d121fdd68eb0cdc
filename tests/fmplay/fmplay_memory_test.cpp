// What the player reads of memory: the program runs in-process on a headless PC whose memory
// the test fills beforehand with notes, where the player must not find them: in the buffer
// before the file is read (a short file leaves zeros, never old memory) and right behind the
// buffer (a pattern the buffer does not hold in full plays as empty rows). Under the sanitizer
// build this also runs the engine over the largest buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fmplay/fmplay_program.h"
#include "fmplay/layout.h"
#include "fmplay_run.h"
#include "host/scripted_run.h"
#include "song_file.h"

namespace voxar::fmplay::testing {
namespace {

constexpr uint8_t kNoteA = 0x41;
constexpr uint8_t kNoteB = 0x48;

struct InProcessRun {
    int status = -1;
    std::vector<LoggedWrite> writes;
};

// Notes with instrument 1 on every cell of [from, from + count): any pattern read there sounds.
void PlantNotes(pc::Pc& pc, uint32_t from, uint32_t count) {
    for (uint32_t at = from; at + 4 <= from + count; at += 4) {
        pc.memory().write8(at, kNoteB);
        pc.memory().write8(at + 1, 1);
    }
}

template <typename Prepare>
InProcessRun PlayInProcess(const SongFile& song, const std::string& script, Prepare prepare) {
    ScratchFolder folder;
    WriteFile(folder.file(kSongFileName), song.Bytes());
    pc::PcConfig config;
    config.host_current_directory = folder.path().string();
    pc::Pc pc(config);
    prepare(pc);
    InProcessRun run;
    pc.sound().set_opl_write_observer([&run](pc::Tick tick, uint8_t reg, uint8_t value) {
        run.writes.push_back({tick, reg, value});
    });
    host::HeadlessOutput output{stdout, stderr, "fmplay"};
    run.status = host::RunScripted(
                     pc, script, [](pc::Machine& machine) { RunFmplay(machine); }, {}, output)
                     .status;
    return run;
}

std::vector<KeyOn> KeyOnsOf(const InProcessRun& run) {
    OplTrace trace;
    trace.writes = run.writes;
    return KeyOns(trace);
}

TEST(FmplayMemory, AFileThatEndsEarlyLeavesTheRestOfTheBufferZero) {
    // One track: the note of row 0 is in the file, the file ends before row 1. The buffer held
    // notes everywhere before the program ran.
    SongFile song;
    song.divisor = 0x1000;
    song.cells.push_back({0, 0, 0, kNoteA, 1, 0, 0});
    song.cut_at = 50 + song.PatternOffset(0) + 4;
    InProcessRun run = PlayInProcess(song, "wait 30\nkey space\nwait 5\n",
                                     [](pc::Pc& pc) { PlantNotes(pc, kBufferBase, kBufferBytes); });
    EXPECT_EQ(run.status, 0);
    std::vector<KeyOn> keys = KeyOnsOf(run);
    ASSERT_EQ(keys.size(), 1u);  // row 0 only: rows 1.. read as zero
}

TEST(FmplayMemory, APatternTheBufferDoesNotHoldInFullPlaysAsEmptyRows) {
    // 32 tracks (8192 bytes a pattern), no instruments, the length value announcing the whole
    // buffer: pattern 70 ends inside it, pattern 71 runs past its end into screen memory, which
    // is full of notes.
    SongFile song;
    song.tracks = 32;
    song.instruments = 0;
    song.patterns = 72;
    song.divisor = 0x1000;
    song.length_value = kBufferBytes + 11;
    song.cells.push_back({70, 0, 0, kNoteA, 1, 0, 0});
    song.cells.push_back({71, 0, 0, kNoteA, 1, 0, 0});
    ASSERT_LE(song.PatternOffset(71), kBufferBytes);
    ASSERT_GT(song.PatternOffset(72), kBufferBytes);
    auto plant_behind = [](pc::Pc& pc) { PlantNotes(pc, kBufferBase + kBufferBytes, 0x10000); };

    struct Case {
        uint8_t pattern;
        size_t key_ons;
    };
    const Case cases[] = {{70, 1}, {71, 0}};
    for (const Case& c : cases) {
        song.order = {c.pattern};
        InProcessRun run = PlayInProcess(song, "wait 30\nkey space\nwait 5\n", plant_behind);
        EXPECT_EQ(run.status, 0) << int(c.pattern);
        EXPECT_EQ(KeyOnsOf(run).size(), c.key_ons) << int(c.pattern);
    }
}

}  // namespace
}  // namespace voxar::fmplay::testing

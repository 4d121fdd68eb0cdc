// fmplay and the tracker's PLAY are one engine: the same song gives the same synthesizer writes in
// the same order. Only the timing drifts, by what fmplay's programming of the timer at the start
// of every tick adds to each tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fmplay_run.h"
#include "pc/timing.h"
#include "song_file.h"

namespace voxar::fmplay::testing {
namespace {

// A tick of fmplay lasts the divisor plus the time its reprogramming holds the timer: the 8254
// stops counting at the control word (43h) and takes the new count on the input clock after its
// second byte (40h, 40h), three port accesses later. The interrupt's entry comes before and
// delays every tick alike.
constexpr pc::Tick kDriftPerTick = 3 * pc::kPortAccessTicks;
// The waits after each write poll the timer's count: inside a tick the two programs' writes may
// sit a few ticks apart (fmplay has just reloaded the count, the tracker has not), and in the
// reset, which runs on the BIOS's own timer, up to about one step of its count further.
constexpr pc::Tick kSlackInATick = 8;
constexpr pc::Tick kSlackInTheReset = 40;

// The song with effect B04 on its first row, where it has no speed of its own there: the
// tracker starts at 7 ticks a row, fmplay at 4.
std::string WithSpeedFourOnTheFirstRow(std::string bytes) {
    const auto field = [&](size_t at) { return std::stoul(bytes.substr(at, 2), nullptr, 16); };
    const uint32_t tracks = static_cast<uint32_t>(field(10)) + 1;
    const uint32_t instruments = static_cast<uint32_t>(field(22));
    const uint8_t first = static_cast<uint8_t>(bytes[50 + 20]);
    const size_t row0 = 50 + 276 + 64 * instruments + size_t{first} * tracks * 256;
    for (uint32_t t = 0; t < tracks && t < 9; ++t)
        if ((bytes[row0 + 4 * t + 2] & 0x0F) == 0x0B) return bytes;  // a speed of its own
    for (uint32_t t = 0; t < tracks && t < 9; ++t) {
        const size_t cell = row0 + 4 * t;
        if ((bytes[cell + 2] & 0x0F) == 0 && bytes[cell + 3] == 0) {
            bytes[cell + 2] = 0x0B;
            bytes[cell + 3] = 0x04;
            return bytes;
        }
    }
    ADD_FAILURE() << "no free effect in the first row of the driven tracks";
    return bytes;
}

OplTrace VoxarPlay(const std::string& song, int frames) {
    ScratchFolder folder;
    WriteFile(folder.file("ZUZOVIZ.VXR"), song);
    // LOAD VXR, the name typed in the file selector, OK, then PLAY for a while and Escape.
    WriteFile(folder.file("s.txt"),
              "wait idle\nclick 220 15\nwait idle\nclick 128 136\nwait idle\ntype ZUZOVIZ\n"
              "key enter\nwait idle\nclick 130 146\nwait idle\nclick 140 4\nwait " +
                  std::to_string(frames) + "\nkey esc\nwait idle\n");
    const std::string command = "cd '" + folder.path().string() +
                                "' && '" VOXAR_BINARY
                                "' --headless --script s.txt --opl-log opl.log >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ParseOplLog(ReadFile(folder.file("opl.log")).value_or(""));
}

void ExpectOneEngine(const std::string& song, int frames) {
    const OplTrace fm = PlaySong(song, "wait " + std::to_string(frames) + "\nkey space\n").trace;
    const OplTrace vx = VoxarPlay(WithSpeedFourOnTheFirstRow(song), frames);
    // Both end with the stop's 18 writes at their own time; what comes before is compared.
    ASSERT_GT(fm.writes.size(), 200u);
    ASSERT_GT(vx.writes.size(), 200u);
    const size_t count = std::min(fm.writes.size(), vx.writes.size()) - 18;
    const pc::Tick divisor = 0x428F;  // the songs here keep the default
    // The reset (nine key-offs, BDh, 01h, 04h, 08h) runs in the start, before the timer; the first
    // tick follows at once or a period later, as the 8254's output stood when the start set it
    // high (a low output gives an edge at once). The ticks are counted from the first tick's
    // first write in each trace.
    constexpr size_t kResetWrites = 13;
    size_t checked = 0;
    int64_t lowest = 0, highest = 0;
    const pc::Tick fm0 = fm.writes[kResetWrites].tick, vx0 = vx.writes[kResetWrites].tick;
    for (size_t i = 0; i < count; ++i) {
        const LoggedWrite& f = fm.writes[i];
        const LoggedWrite& v = vx.writes[i];
        ASSERT_EQ(f.reg, v.reg) << "write " << i;
        ASSERT_EQ(f.value, v.value) << "write " << i;
        if (i < kResetWrites) {
            // Within the reset both wait alike after every write, but for the timer's phase.
            const int64_t apart = static_cast<int64_t>(f.tick - fm.writes[0].tick) -
                                  static_cast<int64_t>(v.tick - vx.writes[0].tick);
            EXPECT_LE(std::abs(apart), static_cast<int64_t>(kSlackInTheReset)) << "write " << i;
            continue;
        }
        // Ticks since the first, and how far fmplay's write lies behind the tracker's beyond
        // the drift those ticks add.
        const auto ticks = static_cast<int64_t>((v.tick - vx0) / divisor);
        const int64_t behind =
            static_cast<int64_t>(f.tick - fm0) - static_cast<int64_t>(v.tick - vx0);
        const int64_t off = behind - ticks * static_cast<int64_t>(kDriftPerTick);
        lowest = std::min(lowest, off);
        highest = std::max(highest, off);
        EXPECT_LE(std::abs(off), static_cast<int64_t>(kSlackInATick))
            << "write " << i << " in tick " << ticks;
        ++checked;
    }
    EXPECT_GT(checked, 200u);
    std::printf("%zu writes alike; beyond the drift, fmplay's writes %lld..%lld ticks off\n",
                checked, static_cast<long long>(lowest), static_cast<long long>(highest));
}

TEST(FmplayAndVoxar, ASongGivesTheSameWritesAndDriftsOnlyByTheTimersReprogramming) {
    SongFile song;
    song.tracks = 4;
    song.patterns = 2;
    song.length = 2;
    song.order = {0, 1};
    for (uint8_t p = 0; p < 2; ++p)
        for (uint8_t row = 0; row < 64; row += 4)
            for (uint8_t t = 0; t < 4; ++t)
                song.cells.push_back({p, row, t, static_cast<uint8_t>(0x41 + t * 2 + p), 1,
                                      static_cast<uint8_t>(row % 16 == 4 ? 0x01 : 0),
                                      static_cast<uint8_t>(row % 16 == 4 ? 0x03 : 0)});
    ExpectOneEngine(song.Bytes(), 420);  // six seconds
}

TEST(FmplayAndVoxar, TheDemoSongGivesTheSameWritesInBoth) {
    const std::filesystem::path demo = std::filesystem::path(VOXAR_SOURCE_DIR) / "demo/ZUZOVIZ.VXR";
    if (!std::filesystem::exists(demo)) GTEST_SKIP() << "no demo song at " << demo;
    ExpectOneEngine(ReadFile(demo.string()).value_or(""), 5600);  // the whole song, 80 s
}

}  // namespace
}  // namespace voxar::fmplay::testing

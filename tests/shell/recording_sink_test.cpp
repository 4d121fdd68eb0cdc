// The tracker playing on a machine whose sound goes to a recording sink (no synthesis) must do
// exactly what it does with the chips synthesizing: the same OPL2 writes at the same ticks, the
// same speaker changes, the same screens while it plays and after Escape, the same clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/test_files.h"
#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

namespace fs = std::filesystem;

struct OplWrite {
    pc::Tick tick;
    uint8_t reg, value;
    friend bool operator==(const OplWrite&, const OplWrite&) = default;
};

struct Observed {
    std::vector<OplWrite> writes;
    std::vector<Screen> screens;
    uint64_t speaker_changes = 0, samples = 0;
    pc::Tick end = 0;
};

// The demo song loaded through the menu, or a one-track speaker song typed into memory, played
// for a few seconds with a screen every second, then stopped.
Observed Play(bool sink, bool speaker) {
    host::testing::ScratchFolder folder;
    for (const auto& entry : fs::directory_iterator(VOXAR_DEMO_DIR))
        fs::copy_file(entry.path(), folder.path() / entry.path().filename());
    pc::PcConfig config = VoxarConfig();
    config.host_current_directory = folder.path().string();
    pc::Pc pc(config);
    pc.sound().set_recording_sink(sink);
    Observed seen;
    pc.sound().set_opl_write_observer([&seen](pc::Tick tick, uint8_t reg, uint8_t value) {
        seen.writes.push_back({tick, reg, value});
    });
    const auto look = [&seen](pc::Pc& p) { seen.screens.push_back(ScreenOf(p)); };
    std::vector<Part> parts;
    if (speaker) {
        parts.push_back({"wait idle\n" + ClickDevice(1), [](pc::Pc& p) {
                             const uint32_t patterns = SongAddress(p) + kSongAreaSize;
                             for (uint32_t row = 0; row < 64; row += 4)
                                 p.memory().write8(patterns + row * 4, 0x4A - (row & 8));
                         }});
    } else {
        parts.push_back({"wait idle\n" + ClickMenu(1, 2) + InSelector("ZUZOVIZ") + Settle(), look});
    }
    parts.push_back({ClickMenu(0, 0), look});
    for (int second = 0; second < 4; ++second)
        parts.push_back({"wait 70\n", look});
    parts.push_back({"key esc\nwait idle\n", [&](pc::Pc& p) {
                         look(p);
                         seen.speaker_changes = p.sound().speaker_changes();
                         seen.samples = p.sound().samples_rendered();
                         seen.end = p.now();
                     }});
    RunInProcess(pc, parts);
    return seen;
}

TEST(RecordingSink, TheProgramPlaysTheSameWithoutSynthesis) {
    struct Case {
        const char* what;
        bool speaker;
    };
    for (const Case c : {Case{"the demo song on the OPL2", false}, Case{"a speaker song", true}}) {
        SCOPED_TRACE(c.what);
        const Observed synthesized = Play(false, c.speaker);
        const Observed sunk = Play(true, c.speaker);
        EXPECT_TRUE(sunk.writes == synthesized.writes)
            << sunk.writes.size() << " writes against " << synthesized.writes.size();
        ASSERT_EQ(sunk.screens.size(), synthesized.screens.size());
        for (size_t i = 0; i < sunk.screens.size(); ++i)
            EXPECT_TRUE(sunk.screens[i] == synthesized.screens[i]) << "screen " << i;
        EXPECT_EQ(sunk.speaker_changes, synthesized.speaker_changes);
        EXPECT_EQ(sunk.samples, synthesized.samples);
        EXPECT_EQ(sunk.end, synthesized.end);
        // What makes the comparison worth something: the song sounded.
        if (c.speaker)
            EXPECT_GT(synthesized.speaker_changes, 100u);
        else
            EXPECT_GT(synthesized.writes.size(), 300u);
    }
}

}  // namespace
}  // namespace voxar::shell::testing

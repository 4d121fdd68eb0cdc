// A song made from scratch as a user makes it: an instrument in the instrument editor, notes on
// three tracks in the pattern editor, saved with SAVE VXR, discarded and loaded again with
// LOAD VXR: the same cells and the same instrument come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_run.h"
#include "host/test_files.h"

namespace voxar::shell::testing {
namespace {

constexpr int kTracks = 3;

// In the file selector: the name box, the name typed (".VXR" is added at Enter), then OK.
std::string InSelector(const std::string& typed) {
    return Click(128, 136) + "type " + typed + "\nkey enter\nwait idle\n" + Click(130, 146);
}

struct Song {
    std::vector<CellBytes> cells;  // pattern 0, row by row, track by track
    std::vector<uint8_t> instrument;
};
Song SongOf(pc::Pc& m) {
    const SongView song(m);
    Song s;
    for (int r = 0; r < 64; ++r)
        for (int t = 0; t < kTracks; ++t)
            s.cells.push_back(song.cell(kTracks, 0, r, t));
    for (int b = 0; b <= 12; ++b)
        s.instrument.push_back(song.instrument_byte(1, b));
    return s;
}

TEST(TypedSong, ASongTypedInTheEditorsIsSavedAndLoadedAgain) {
    host::testing::ScratchFolder folder;
    pc::PcConfig config = VoxarConfig();
    config.host_current_directory = folder.path().string();
    pc::Pc pc(config);
    // The instrument: the defaults with the modulator's MULTIPLE 2.
    const std::string instrument = Instruments(1, 1) + OpenInstrument() + ClickTitle() +
                                   ClickInstrumentArrow(0, 1, 0) + ClickExit();
    // Track 0: C-4, E-4, G-4 on rows 0, 4, 8; track 1: an octave lower on rows 2 and 6; track 2:
    // A-4 on row 0 with effect C00 on row 8.
    const std::string notes =
        Repeat("f2", 4) + Keys({"q", "down", "down", "down", "d", "down", "down", "down", "g"}) +
        Repeat("up", 9) + Repeat("right", 8) + Repeat("down", 2) + Keys({"f1", "q"}) +
        Repeat("down", 3) + Keys({"d"}) + Repeat("up", 7) + Repeat("right", 8) + Keys({"f2", "h"}) +
        Repeat("down", 7) + Repeat("right", 5) + Keys({"c", "esc"});
    Song typed, loaded;
    std::string status;
    RunInProcess(pc, {{NewSong(2, kTracks) + instrument + kEditPattern + notes,
                       [&](pc::Pc& m) { typed = SongOf(m); }},
                      {ClickMenu(1, 3) + InSelector("TYPED") + ClickDevice(2) + ClickMenu(1, 2) +
                           InSelector("TYPED") + Settle(),
                       [&](pc::Pc& m) {
                           loaded = SongOf(m);
                           status = StatusLine(ScreenOf(m));
                       }}});
    auto cell = [&](int row, int track) {
        return typed.cells[static_cast<size_t>(row * kTracks + track)];
    };
    EXPECT_EQ(cell(0, 0), (CellBytes{0x41, 1, 0, 0}));
    EXPECT_EQ(cell(4, 0), (CellBytes{0x45, 1, 0, 0}));
    EXPECT_EQ(cell(8, 0), (CellBytes{0x48, 1, 0, 0}));
    EXPECT_EQ(cell(2, 1), (CellBytes{0x31, 1, 0, 0}));
    EXPECT_EQ(cell(6, 1), (CellBytes{0x35, 1, 0, 0}));
    EXPECT_EQ(cell(0, 2), (CellBytes{0x4A, 1, 0, 0}));
    EXPECT_EQ(cell(8, 2), (CellBytes{0, 0, 0x0C, 0}));
    EXPECT_EQ(typed.instrument, (std::vector<uint8_t>{2, 0x02, 0x10, 0xF0, 0x77, 0, 0, 0x01, 0x00,
                                                      0xF0, 0x77, 0, 0}));
    EXPECT_EQ(loaded.cells, typed.cells);
    EXPECT_EQ(loaded.instrument, typed.instrument);
    EXPECT_EQ(status, "");
    EXPECT_TRUE(host::testing::ReadFile(folder.file("TYPED.VXR")).has_value());
}

}  // namespace
}  // namespace voxar::shell::testing

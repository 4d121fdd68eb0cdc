// A song made from scratch as a user makes it: an instrument in the instrument editor, notes on
// three tracks in the pattern editor, saved with SAVE VXR, discarded and loaded again with
// LOAD VXR: the same cells and the same instrument come back, and PLAY sounds the notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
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

// The instrument: the defaults with the modulator's TOTAL LEV 24 (a little less modulation).
const std::string kInstrument = Instruments(1, 1) + OpenInstrument() + ClickTitle() +
                                ClickInstrumentArrow(0, 5, 0, 8) + ClickExit();
// Track 0: C-4, E-4, G-4 on rows 0, 4, 8; track 1: D-3 and F-3 on rows 2 and 6; track 2: A-4 on
// row 0 and effect C00 on row 8, which goes back to row 0 of position 0 after it.
const std::string kNotes =
    Repeat("f2", 4) + Keys({"q", "down", "down", "down", "d", "down", "down", "down", "g"}) +
    Repeat("up", 9) + Repeat("right", 8) + Repeat("down", 2) + Keys({"f1", "s"}) +
    Repeat("down", 3) + Keys({"f"}) + Repeat("up", 7) + Repeat("right", 8) + Keys({"f2", "h"}) +
    Repeat("down", 7) + Repeat("right", 5) + Keys({"c", "esc"});
const std::string kSaveDiscardLoad =
    ClickMenu(1, 3) + InSelector("TYPED") + ClickDevice(2) + ClickMenu(1, 2) + InSelector("TYPED");

TEST(TypedSong, ASongTypedInTheEditorsIsSavedAndLoadedAgain) {
    host::testing::ScratchFolder folder;
    pc::PcConfig config = VoxarConfig();
    config.host_current_directory = folder.path().string();
    pc::Pc pc(config);
    Song typed, loaded;
    std::string status;
    RunInProcess(pc, {{NewSong(2, kTracks) + kInstrument + kEditPattern + kNotes,
                       [&](pc::Pc& m) { typed = SongOf(m); }},
                      {kSaveDiscardLoad + Settle(), [&](pc::Pc& m) {
                           loaded = SongOf(m);
                           status = StatusLine(ScreenOf(m));
                       }}});
    auto cell = [&](int row, int track) {
        return typed.cells[static_cast<size_t>(row * kTracks + track)];
    };
    EXPECT_EQ(cell(0, 0), (CellBytes{0x41, 1, 0, 0}));
    EXPECT_EQ(cell(4, 0), (CellBytes{0x45, 1, 0, 0}));
    EXPECT_EQ(cell(8, 0), (CellBytes{0x48, 1, 0, 0}));
    EXPECT_EQ(cell(2, 1), (CellBytes{0x33, 1, 0, 0}));
    EXPECT_EQ(cell(6, 1), (CellBytes{0x36, 1, 0, 0}));
    EXPECT_EQ(cell(0, 2), (CellBytes{0x4A, 1, 0, 0}));
    EXPECT_EQ(cell(8, 2), (CellBytes{0, 0, 0x0C, 0}));
    EXPECT_EQ(typed.instrument, (std::vector<uint8_t>{2, 0x01, 0x18, 0xF0, 0x77, 0, 0, 0x01, 0x00,
                                                      0xF0, 0x77, 0, 0}));
    EXPECT_EQ(loaded.cells, typed.cells);
    EXPECT_EQ(loaded.instrument, typed.instrument);
    EXPECT_EQ(status, "");
    EXPECT_TRUE(host::testing::ReadFile(folder.file("TYPED.VXR")).has_value());
}

// The tone's strength at `hz` over a window of samples (Goertzel), in sample units.
double Magnitude(const std::vector<int16_t>& v, size_t from, size_t count, double hz) {
    const double w = 2 * std::numbers::pi * hz / 48000.0, c = 2 * std::cos(w);
    double a = 0, b = 0;
    for (size_t i = from; i < from + count && i < v.size(); ++i) {
        const double next = v[i] + c * a - b;
        b = a;
        a = next;
    }
    return std::sqrt(std::max(0.0, a * a + b * b - c * a * b)) / static_cast<double>(count);
}

// The F-number's frequency on the chip: F x 49716 Hz / 2^(20 - block).
double FmHz(int f_number, int block) {
    return f_number * 49716.0 / static_cast<double>(1 << (20 - block));
}

// The same song through the real program, saved, loaded and played with PLAY: in the sound, each
// note sets in at its row's time after the first (7 ticks a row at the default divisor) at its
// pitch, louder there than a semitone beside it.
TEST(TypedSong, ATypedSongSavedAndLoadedPlaysItsNotesAtTheirPitchesAndTimes) {
    BinaryRun run(NewSong(2, kTracks) + kInstrument + kEditPattern + kNotes + kSaveDiscardLoad +
                      ClickMenu(0, 0) + "wait 120\nkey esc\nwait idle\n",
                  "--wav song.wav --opl-log song.log");
    ASSERT_EQ(run.status(), 0) << run.err();
    // The play begins where the engine's reset writes B8h; the previews of the typing come
    // before it in the sound.
    std::istringstream log(run.file("song.log"));
    uint64_t tick = 0, play = 0;
    std::string reg, value;
    while (play == 0 && log >> tick >> reg >> value)
        if (reg == "B8") play = tick;
    ASSERT_GT(play, 0u);
    const std::string wav = run.file("song.wav");
    std::vector<int16_t> v;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        v.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                         static_cast<uint8_t>(wav[i + 1]) << 8));
    const size_t start = static_cast<size_t>(play * 48000 / 1193182);

    struct Note {
        const char* name;
        int row;
        double hz;
        int rows;  // until the next note on its channel, or the jump back to row 0
    };
    const Note notes[] = {{"C-4", 0, FmHz(0x157, 4), 4}, {"A-4", 0, FmHz(0x241, 4), 9},
                          {"D-3", 2, FmHz(0x181, 3), 4}, {"E-4", 4, FmHz(0x1B0, 4), 4},
                          {"F-3", 6, FmHz(0x1CA, 3), 3}, {"G-4", 8, FmHz(0x202, 4), 1}};
    constexpr size_t kWindow = 2400;  // 50 ms
    constexpr size_t kStep = 240;     // 5 ms
    const double row_seconds = 7.0 * 0x428F / 1193182.0;
    double first_onset = -1;
    for (const Note& n : notes) {
        SCOPED_TRACE(n.name);
        // The onset: the first window whose strength reaches half of what the note holds later.
        const double held = Magnitude(
            v, start + static_cast<size_t>((n.row * row_seconds + 0.06) * 48000), kWindow, n.hz);
        size_t at = start;
        while (at < v.size() && Magnitude(v, at, kWindow, n.hz) < held / 2)
            at += kStep;
        const double onset = static_cast<double>(at - start) / 48000.0;
        if (first_onset < 0) first_onset = onset;
        EXPECT_NEAR(onset - first_onset, n.row * row_seconds, 0.015);
        // The pitch: the strongest frequency within a semitone while the note sounds.
        EXPECT_GT(held, 100.0);
        const double seconds = std::min(0.3, n.rows * row_seconds - 0.04);
        const size_t from = at + kWindow / 2, count = static_cast<size_t>(seconds * 48000);
        double peak = 0, strongest = 0;
        for (double hz = n.hz * 0.94; hz < n.hz * 1.06; hz += 0.25) {
            const double m = Magnitude(v, from, count, hz);
            if (m > strongest) strongest = m, peak = hz;
        }
        EXPECT_NEAR(peak, n.hz, n.hz * 0.01);
    }
}

}  // namespace
}  // namespace voxar::shell::testing

// PLAY and PATTERN as a user meets them: songs written straight into the program's song memory,
// then the meters read back from the DAC, the numbers from screen memory and the sound from the
// synthesizer's register writes with their ticks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/test_files.h"
#include "main_screen_run.h"
#include "ui/program_image/program_image.h"

namespace voxar::shell::testing {
namespace {

constexpr int kSpk = 1, kAdl = 2, kSbp = 4;
const std::string kPlayButton = ClickMenu(0, 0);
const std::string kPatternButton = ClickMenu(0, 1);
// The three toggle icons flip DisplayFlags bits 0 (meters), 1 (numbers) and 2 (pattern view).
std::string FlipIcon(int icon) {
    return Click(271 + 12 * icon, 124);
}
const std::string kMetersOn = FlipIcon(0);
const std::string kNumbersOn = FlipIcon(1);
const std::string kEscape = "key esc\nwait idle\n";

constexpr uint8_t kA4 = 0x4A;  // F-number 241h, block 4: B0h = 32h with the key on
constexpr uint8_t kA3 = 0x3A;  // block 3: B0h = 2Eh
constexpr uint8_t kKeyOnA4 = 0x32;

// A song of `tracks` tracks for `device`: the voice count first, then the device.
std::string NewSong(int device, int tracks) {
    return "wait idle\n" + ClickArrow(kVoices, kUp, tracks - 1) + ClickDevice(device);
}

struct SongCell {
    int pattern, row, track;
    uint8_t note, instrument = 0, command = 0, parameter = 0;
};

// Writes cells of a song of `tracks` tracks into the program's pattern area.
void WriteCells(pc::Pc& m, int tracks, const std::vector<SongCell>& cells) {
    const uint32_t patterns = SongAddress(m) + kSongAreaSize;
    for (const SongCell& c : cells) {
        const uint32_t at = patterns + static_cast<uint32_t>(c.pattern * tracks * 256 +
                                                             c.row * tracks * 4 + c.track * 4);
        m.memory().write8(at, c.note);
        m.memory().write8(at + 1, c.instrument);
        m.memory().write8(at + 2, c.command);
        m.memory().write8(at + 3, c.parameter);
    }
}

// A note on every track at row 0 of pattern 0.
std::vector<SongCell> NotesOnEveryTrack(int tracks) {
    std::vector<SongCell> cells;
    for (int t = 0; t < tracks; ++t)
        cells.push_back({0, 0, t, kA4});
    return cells;
}

// ---- The meters, by palette entries ----------------------------------------------------------
using Triple = std::array<uint8_t, 3>;
using Bar = std::array<Triple, 16>;  // bottom band first

Triple Entry(const pc::Pc& m, int entry) {
    const auto& p = m.vga().palette();
    return {p[entry * 3u], p[entry * 3u + 1], p[entry * 3u + 2]};
}

Bar BarOf(const pc::Pc& m, int bar) {
    Bar b;
    for (int k = 0; k < 16; ++k)
        b[k] = Entry(m, 16 * bar + k);
    return b;
}

// The colours of a lit bar: the main picture's palette entries 16..31 (the block's 50-byte
// header, then its palette of 8-bit components, which reach the DAC as their top 6 bits).
Bar Ramp() {
    const auto image = ui::ProgramImage();
    Bar ramp;
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 3; ++c)
            ramp[k][c] =
                static_cast<uint8_t>(image[ui::kPictureOffset + 50 + (16u + k) * 3 + c] >> 2);
    return ramp;
}

// A lit bar after `steps` decays: the ramp moved down by that many bands, background above.
Bar Receded(const Bar& ramp, const Triple& background, int steps) {
    Bar b;
    for (int k = 0; k < 16; ++k)
        b[k] = k + steps < 16 ? ramp[k + steps] : background;
    return b;
}

bool IsBackground(const Bar& b, const Triple& background) {
    return std::all_of(b.begin(), b.end(), [&](const Triple& t) { return t == background; });
}

// All 14 bars at one instant.
using Meters = std::array<Bar, 14>;
Meters MetersOf(const pc::Pc& m) {
    Meters all;
    for (int d = 1; d <= 14; ++d)
        all[d - 1] = BarOf(m, d);
    return all;
}

// Parts that each wait `frames` retraces and record the meters.
std::vector<Part> SampleMeters(int samples, int frames, std::vector<Meters>& into) {
    std::vector<Part> parts;
    for (int i = 0; i < samples; ++i)
        parts.push_back({"wait " + std::to_string(frames) + "\n",
                         [&into](pc::Pc& m) { into.push_back(MetersOf(m)); }});
    return parts;
}

std::vector<Part> Concat(std::vector<Part> a, const std::vector<Part>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PlayScreens, ANoteOnTheFirstTrackLightsBarOneFullyThenItRecedesOneBandAFrame) {
    pc::Pc pc(VoxarConfig());
    std::vector<Meters> samples;
    // PLAY's frame is two retraces, its meter update just after the second: one update between
    // two samples two retraces apart. Sampling starts at the press of the button.
    auto parts = Concat({{NewSong(kAdl, 1) + kMetersOn + "move 140 4\nwait 2\n",
                          [](pc::Pc& m) {
                              WriteCells(m, 1, {{0, 0, 0, kA4}});
                          }},
                         {"down left\n", nullptr}},
                        SampleMeters(24, 2, samples));
    RunInProcess(pc, parts);
    const Bar ramp = Ramp();
    const Triple background = Entry(pc, 2);
    ASSERT_FALSE(IsBackground(ramp, background));
    const auto lit =
        std::find_if(samples.begin(), samples.end(), [&](const Meters& s) { return s[0] == ramp; });
    ASSERT_NE(lit, samples.end()) << "bar 1 never fully lit";
    ASSERT_GE(samples.end() - lit, 17);
    for (int step = 0; step <= 16; ++step)
        EXPECT_EQ(lit[step][0], Receded(ramp, background, step)) << "frame " << step;
    for (const Meters& s : samples)
        for (int d = 2; d <= 14; ++d)
            EXPECT_TRUE(IsBackground(s[d - 1], background)) << "bar " << d;
}

struct BarsCase {
    const char* what;
    int device, tracks;
    bool pattern_mode;
    std::vector<int> lit;  // the bars that light; every other bar stays background
};

TEST(PlayScreens, TheBarsInUseFollowThePlayModeTheDeviceAndTheTrackCount) {
    const std::vector<BarsCase> cases = {
        {"PLAY, speaker, 12 tracks: bar 1 alone", kSpk, 12, false, {1}},
        {"PLAY, FM, 12 tracks: bars 1..9", kAdl, 12, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"PLAY, FM, 3 tracks: bars 1..3", kSbp, 3, false, {1, 2, 3}},
        // 12 bars over slots 11..0: bars 1..3 read slots 11..9, which the FM player never sets.
        {"PATTERN, FM, 12 tracks: bars 4..12", kAdl, 12, true, {4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // Bar 12 reads slot 0, the only one the speaker player sets.
        {"PATTERN, speaker, 12 tracks: bar 12", kSpk, 12, true, {12}},
        {"PATTERN, FM, 14 tracks: bars 6..14", kSbp, 14, true, {6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const BarsCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Pc pc(VoxarConfig());
        std::vector<Meters> samples;
        const int tracks = c.tracks;
        auto parts =
            Concat({{NewSong(c.device, tracks) + kMetersOn,
                     [tracks](pc::Pc& m) { WriteCells(m, tracks, NotesOnEveryTrack(tracks)); }},
                    {c.pattern_mode ? kPatternButton : kPlayButton, nullptr}},
                   SampleMeters(8, 3, samples));
        RunInProcess(pc, parts);
        const Triple background = Entry(pc, 2);
        for (int d = 1; d <= 14; ++d) {
            const bool lights = std::find(c.lit.begin(), c.lit.end(), d) != c.lit.end();
            const bool lit = std::any_of(samples.begin(), samples.end(), [&](const Meters& s) {
                return !IsBackground(s[d - 1], background);
            });
            EXPECT_EQ(lit, lights) << "bar " << d;
        }
    }
}

TEST(PlayScreens, LeavingEitherModeFadesAllFourteenBarsToTheBackground) {
    for (bool pattern_mode : {false, true}) {
        SCOPED_TRACE(pattern_mode ? "PATTERN" : "PLAY");
        pc::Pc pc(VoxarConfig());
        Meters before_escape{}, after{};
        Triple background_before{}, background_after{};
        RunInProcess(pc, {{NewSong(kAdl, 14) + kMetersOn,
                           [&](pc::Pc& m) {
                               WriteCells(m, 14, NotesOnEveryTrack(14));
                               background_before = Entry(m, 2);
                           }},
                          {(pattern_mode ? kPatternButton : kPlayButton) + "wait 4\n",
                           [&](pc::Pc& m) { before_escape = MetersOf(m); }},
                          {kEscape, [&](pc::Pc& m) {
                               after = MetersOf(m);
                               background_after = Entry(m, 2);
                           }}});
        EXPECT_TRUE(std::any_of(before_escape.begin(), before_escape.end(), [&](const Bar& b) {
            return !IsBackground(b, background_before);
        })) << "no bar was lit when Escape came";
        EXPECT_EQ(background_after, background_before);
        for (int d = 1; d <= 14; ++d)
            EXPECT_TRUE(IsBackground(after[d - 1], background_after)) << "bar " << d;
    }
}

// ---- The numbers and an unchanged screen -----------------------------------------------------
// Boxes of the POSITION and PATTERN fields, cleared by a test to see them drawn again.
void ClearNumberBoxes(pc::Pc& m) {
    for (int y : {3, 25})
        for (int row = 0; row < 5; ++row)
            for (int x = 0; x < 12; ++x)
                m.memory().write8(0xA0000 + static_cast<uint32_t>((y + row) * 320 + 75 + x), 2);
}

// Eight positions, 13 patterns; position 4 plays pattern 12, whose first row moves on (F01).
std::string PositionFourPlaysPatternTwelve(int device) {
    return NewSong(device, 1) + ClickArrow(kPatternCount, kUp, 12) + ClickArrow(kLength, kUp, 7) +
           ClickArrow(kPosition, kUp, 4) + ClickArrow(kPattern, kUp, 12);
}

TEST(PlayScreens, TheNumbersShowTheEnginesPositionAndThePatternWithThreeDigits) {
    pc::Pc pc(VoxarConfig());
    Screen during, after;
    RunInProcess(pc, {{PositionFourPlaysPatternTwelve(kAdl) + kNumbersOn,
                       [](pc::Pc& m) {
                           WriteCells(m, 1, {{12, 0, 0, kA4, 0, 0xF, 0x01}});
                       }},
                      {kPlayButton + "wait 20\n", ClearNumberBoxes},
                      {"wait 4\n", [&](pc::Pc& m) { during = ScreenOf(m); }},
                      {kEscape + Settle(), [&](pc::Pc& m) { after = ScreenOf(m); }}});
    // The pattern field shows CurrentPattern, which only the pattern view would move on.
    EXPECT_EQ(TextAt(during, 75, 3, 3, 1, 0), "005");
    EXPECT_EQ(TextAt(during, 75, 25, 3, 1, 0), "012");
    // Back on the main screen: the last position played and the pattern the order list gives it.
    EXPECT_EQ(Panel(after)[kPosition], "005");
    EXPECT_EQ(Panel(after)[kPattern], "000");
}

// With DisplayFlags 0 nothing is drawn and no palette entry changes while the song plays, and
// Escape still ends the play.
TEST(PlayScreens, WithDisplayFlagsZeroTheScreenStaysAsItWasAndEscapeStillStops) {
    for (bool pattern_mode : {false, true}) {
        SCOPED_TRACE(pattern_mode ? "PATTERN" : "PLAY");
        pc::Pc pc(VoxarConfig());
        std::vector<Screen> screens;
        std::vector<pc::Vga::Palette> palettes;
        pc::FarPointer timer_before{}, timer_during{}, timer_after{};
        auto record = [&](pc::Pc& m) {
            screens.push_back(ScreenOf(m));
            palettes.push_back(m.vga().palette());
        };
        std::vector<Part> parts = {{PositionFourPlaysPatternTwelve(kSbp) + Settle(),
                                    [&](pc::Pc& m) {
                                        WriteCells(m, 1, {{12, 0, 0, kA4, 0, 0xF, 0x01}});
                                        timer_before = m.cpu().vector(0x08);
                                    }},
                                   {kPlayButton, [&](pc::Pc& m) {
                                        record(m);
                                        timer_during = m.cpu().vector(0x08);
                                    }}};
        if (pattern_mode) parts.back().script = kPatternButton;
        for (int i = 0; i < 6; ++i)
            parts.push_back({"wait 7\n", record});
        parts.push_back({kEscape, [&](pc::Pc& m) { timer_after = m.cpu().vector(0x08); }});
        RunInProcess(pc, parts);
        for (size_t i = 1; i < screens.size(); ++i) {
            EXPECT_EQ(screens[i], screens[0]) << "sample " << i;
            EXPECT_EQ(palettes[i], palettes[0]) << "sample " << i;
        }
        EXPECT_NE(timer_during, timer_before) << "no player was running";
        EXPECT_EQ(timer_after, timer_before) << "Escape left the player running";
    }
}

// ---- PATTERN restarts its pattern ------------------------------------------------------------
struct KeyOn {
    pc::Tick tick;
    uint8_t value;
};

// Key-on writes to B0h (channel 0, the only one of a one-track song) from now on.
void RecordKeyOns(pc::Pc& pc, std::vector<KeyOn>& into) {
    pc.sound().set_opl_write_observer([&into](pc::Tick tick, uint8_t reg, uint8_t value) {
        if (reg == 0xB0 && (value & 0x20)) into.push_back({tick, value});
    });
}

struct RestartCase {
    const char* what;
    SongCell mover;  // the cell of pattern 0 that moves the engine on (none: the pattern's end)
    int seconds;
};

// Two positions: pattern 0 (A-4 at row 0) then pattern 1 (A-3 at row 0). PATTERN at position 0
// must never let the engine reach pattern 1: each move starts pattern 0 again from its first row.
TEST(PlayScreens, PatternStartsItsPatternAgainWheneverTheEngineMovesToAnotherPosition) {
    const std::vector<RestartCase> cases = {
        {"a pattern break (F01) at row 3", {0, 3, 0, 0, 0, 0xF, 0x01}, 4},
        {"a position jump (C01) at row 5", {0, 5, 0, 0, 0, 0xC, 0x01}, 4},
        {"the end of the pattern", {0, 0, 0, kA4}, 20},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Pc pc(VoxarConfig());
        std::vector<KeyOn> key_ons;
        Screen after;
        const SongCell mover = c.mover;
        RunInProcess(pc, {{NewSong(kSbp, 1) + ClickArrow(kPatternCount, kUp) +
                               ClickArrow(kLength, kUp) + ClickArrow(kPosition, kUp) +
                               ClickArrow(kPattern, kUp) + ClickArrow(kPosition, kDown),
                           [&, mover](pc::Pc& m) {
                               WriteCells(m, 1, {{0, 0, 0, kA4}, {1, 0, 0, kA3}, mover});
                               RecordKeyOns(m, key_ons);
                           }},
                          {kPatternButton + "wait " + std::to_string(70 * c.seconds) + "\n" +
                               kEscape + Settle(),
                           [&](pc::Pc& m) { after = ScreenOf(m); }}});
        ASSERT_GE(key_ons.size(), 3u) << "pattern 0 was not started again";
        for (const KeyOn& k : key_ons)
            EXPECT_EQ(k.value, kKeyOnA4) << "at tick " << k.tick;
        EXPECT_EQ(Panel(after)[kPosition], "000");
    }
}

// A pattern that moves on in its first row restarts within every pass of the frame loop, before
// the pass reaches the keyboard: Escape is taken at each restart too, or PATTERN would never end.
TEST(PlayScreens, EscapeEndsPatternEvenWhenItsPatternMovesOnInItsFirstRow) {
    const SongCell movers[] = {
        {0, 0, 0, kA4, 0, 0xF, 0x01},  // break to the next position
        {0, 0, 0, kA4, 0, 0xC, 0x01},  // jump to position 1
    };
    for (const SongCell& mover : movers) {
        SCOPED_TRACE(mover.command == 0xF ? "F01" : "C01");
        pc::Pc pc(VoxarConfig());
        std::vector<KeyOn> key_ons;
        pc::FarPointer timer_before{}, timer_after{};
        const InProcessRun run =
            RunInProcess(pc, {{NewSong(kAdl, 1) + ClickArrow(kLength, kUp) + Settle(),
                               [&](pc::Pc& m) {
                                   WriteCells(m, 1, {mover});
                                   RecordKeyOns(m, key_ons);
                                   timer_before = m.cpu().vector(0x08);
                               }},
                              {kPatternButton + "wait 30\n" + kEscape,
                               [&](pc::Pc& m) { timer_after = m.cpu().vector(0x08); }}});
        EXPECT_EQ(run.status, 0);  // every `wait idle` found the program polling again
        EXPECT_GE(key_ons.size(), 10u) << "the pattern was not restarted again and again";
        EXPECT_EQ(timer_after, timer_before);
    }
}

// ---- Timing in the register log --------------------------------------------------------------
// One row-0 note in a 64-row pattern at speed 7 sounds again exactly 448 timer ticks later:
// 448 x 17039 PIT input ticks at the start divisor 428Fh, with and without the waits. The first
// pass is left out: its first tick is the one the start's control word asks for at once, which
// comes before the timer has loaded its count and a little apart from the edges after it.
TEST(PlayScreens, APatternAtSpeedSevenLasts448TimerTicksInTheRegisterLog) {
    for (int device : {kAdl, kSbp}) {
        SCOPED_TRACE(device == kAdl ? "ADL, waits" : "SBP, no waits");
        pc::Pc pc(VoxarConfig());
        std::vector<KeyOn> key_ons;
        RunInProcess(pc, {{NewSong(device, 1),
                           [&](pc::Pc& m) {
                               WriteCells(m, 1, {{0, 0, 0, kA4}});
                               RecordKeyOns(m, key_ons);
                           }},
                          {kPlayButton + "wait " + std::to_string(4 * 448 + 10) + "\n", nullptr}});
        ASSERT_GE(key_ons.size(), 4u);
        for (size_t i = 2; i < key_ons.size(); ++i)
            EXPECT_EQ(key_ons[i].tick - key_ons[i - 1].tick, pc::Tick{448} * 17039);
    }
}

// The same through the real program and its --opl-log: a one-track song file with an A-4 in the
// first row of its only pattern, loaded with LOAD VXR and played with PLAY.
std::string OneNoteSongFile() {
    std::string body(276, '\0');
    std::string pattern(256, '\0');
    pattern[0] = static_cast<char>(kA4);
    body += pattern + "[ZEPHYRINE]";
    char header[64];
    std::snprintf(header, sizeof header, "VOXARL NC 00 00 00 00 00 00 428F %08X        \x1A",
                  static_cast<unsigned>(body.size()));
    return header + body;
}

TEST(PlayScreens, TheRegisterLogOfPlayHasTheNoteAgainEvery448TimesTheDivisor) {
    host::testing::ScratchFolder folder;
    host::testing::WriteFile(folder.file("ONE.VXR"), OneNoteSongFile());
    host::testing::WriteFile(folder.file("script.txt"),
                             "wait idle\n" + ClickMenu(1, 2) + Click(128, 136) +
                                 "type ONE\nkey enter\nwait idle\n" + Click(130, 146) +
                                 kPlayButton + "wait " + std::to_string(4 * 448 + 10) + "\n");
    const std::string command = "cd '" + folder.path().string() +
                                "' && '" VOXAR_BINARY
                                "' --headless --script script.txt --opl-log play.log >/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    std::istringstream log(host::testing::ReadFile(folder.file("play.log")).value_or(""));
    std::vector<pc::Tick> key_ons;
    std::string line;
    while (std::getline(log, line)) {
        unsigned long long tick = 0;
        unsigned reg = 0, value = 0;
        if (std::sscanf(line.c_str(), "%llu %x %x", &tick, &reg, &value) == 3 && reg == 0xB0 &&
            value == kKeyOnA4)
            key_ons.push_back(tick);
    }
    ASSERT_GE(key_ons.size(), 4u);
    for (size_t i = 2; i < key_ons.size(); ++i)
        EXPECT_EQ(key_ons[i] - key_ons[i - 1], pc::Tick{448} * 17039) << "pass " << i;
}

}  // namespace
}  // namespace voxar::shell::testing

// Amiga modules imported as a user does it: LOAD MOD, the file selector, the progress on the
// STATUS line, the song on the panel; a file that is no module, with its dialog; and the real
// modules of the reference folder, each checked cell by cell against a small reader of the
// format written here from its rules alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/module_writer.h"
#include "host/test_files.h"
#include "main_screen_run.h"
#include "pc/timing.h"

namespace voxar::shell::testing {
namespace {

namespace fs = std::filesystem;
using files::testing::Module;
using files::testing::ModuleCell;

// Script text, not actions: these are joined with the selector input and the waits, and do nothing
// until RunInProcess plays the whole string.
const std::string kLoadMod = ClickMenu(2, 1);
const std::string kSaveVxr = ClickMenu(1, 3);
// The panel with no song open. Position 1 is the song length, 2 the pattern at the first position,
// 3 the pattern count, 4 the restart position, 6 the instrument count in hexadecimal and 7 the
// tracks. The tests of refused files compare against it to show that no field moved.
const PanelValues kStartPanel = {"000", "001", "000", "001", "000", "000", "000", "001"};
// Expected when the file ends before its header and patterns do. The import still goes through, so
// the test of the real modules accepts this text together with a complete song.
const std::string kTooShort = "WARNING: FILE TOO SHORT, MISSING BYTES READ AS 0!";

// Copies the bytes out one by one, so the result can still be compared after the machine has run
// on. The address is linear, not segment and offset.
std::vector<uint8_t> Memory(pc::Pc& pc, uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = pc.memory().read8(address + i);
    return bytes;
}

// The scratch folder is the machine's current directory, so a file written here under a bare name
// is what the selector finds, and what the program saves can be read back from the same place.
struct ModuleDisk {
    pc::PcConfig config() const {
        pc::PcConfig c = VoxarConfig();
        c.host_current_directory = folder.path().string();
        return c;
    }
    void write(const std::string& name, const std::string& bytes) const {
        host::testing::WriteFile(folder.file(name), bytes);
    }
    // A file that was not written comes back as the text "<missing>", so the comparison in the
    // test fails and shows the reason instead of stopping the run.
    std::string read(const std::string& name) const {
        return host::testing::ReadFile(folder.file(name)).value_or("<missing>");
    }
    host::testing::ScratchFolder folder;
};

// Runs a second machine on the same folder and gives its settled screen before any command. Tests
// compare regions against it to tell what an import changed from what was drawn at start.
Screen StartScreen(const ModuleDisk& disk) {
    pc::Pc fresh(disk.config());
    Screen s;
    RunInProcess(fresh, {{"wait idle\n" + Settle(), [&](pc::Pc& m) { s = ScreenOf(m); }}});
    return s;
}

// A four-track module of three patterns, length 3, order 0, 2, 1: the panel shows the song on
// AdLib with its 31 instrument names, which a save then keeps.
TEST(ModuleImport, AModuleBecomesASongOnAdLib) {
    ModuleDisk disk;
    Module m;
    m.title = "THREE PATTERNS";
    m.length = 3;
    m.restart = 2;
    m.order[0] = 2, m.order[1] = 0, m.order[2] = 1;
    // Becomes 21 05 05 07. Period 428 is the first note of the second octave, 21h; sample 5 stays;
    // effect C with 20h (32) becomes command 5 with (63 - 32) / 4 = 7.
    m.put(2, 0, 0, ModuleCell(5, 428, 0xC, 0x20));
    // Sample numbers from 16 up need the high nibble of the cell's first byte, so r % 32 covers
    // both halves of the split number. Effect 0 hands its parameter on as it is, which makes each
    // row different.
    for (uint8_t r = 0; r < 64; ++r)
        m.put(0, r, 0, ModuleCell(r % 32, 214, 0x0, r));  // track 0 of pattern 0
    disk.write("TUNE.MOD", m.bytes(3000));
    pc::Pc pc(disk.config());
    Screen after;
    std::vector<uint8_t> cell;
    // The memory is read between the two steps, before the saves run. Pattern 2 starts 2 x 1024
    // bytes after the song area, a pattern of four tracks being 64 x 4 cells of 4 bytes.
    RunInProcess(pc,
                 {{"wait idle\n" + kLoadMod + InSelector("TUNE") + Settle(),
                   [&](pc::Pc& p) {
                       after = ScreenOf(p);
                       cell = Memory(p, SongAddress(p) + kSongAreaSize + 2 * 1024, 4);
                   }},
                  {kSaveVxr + InSelector("TUNE") + ClickMenu(2, 0) + InSelector("FIRST") + Settle(),
                   nullptr}});
    EXPECT_EQ(Panel(after), (PanelValues{"000", "003", "002", "003", "002", "000", "01F", "004"}));
    EXPECT_EQ(NameLine(after), "THREE PATTERNS");
    EXPECT_EQ(StatusLine(after), "");
    // The device mark is an inversion of the start picture, so it is checked as an XOR of that
    // region and not against fixed colours.
    EXPECT_TRUE(XoredIn(after, StartScreen(disk), ui::layout::DeviceHighlight(2)));
    EXPECT_EQ(cell, (std::vector<uint8_t>{0x21, 5, 5, 7}));
    // The song file keeps all 31 records: 276 + 31 x 64 bytes of song area, then 3 patterns.
    const std::string saved = disk.read("TUNE.VXR");
    EXPECT_EQ(saved.substr(0, 33), "VOXARL NC 03 00 02 02 1F 02 428F ");
    ASSERT_EQ(saved.size(), 50u + 276 + 31 * 64 + 3 * 1024 + 11);
    EXPECT_EQ(saved.substr(50 + 276 + 30 * 64, 9), "SAMPLE 31");
    // No track marked since the import: SAVE TRAC saves track 0 of pattern 0.
    std::string first;
    // Appending an initializer list keeps the zero bytes; a string literal would end at the first
    // of them. Period 214 gives note 31h.
    for (int r = 0; r < 64; ++r)
        first += {'\x31', static_cast<char>(r % 32), '\0', static_cast<char>(r)};
    EXPECT_EQ(disk.read("FIRST.TRK").substr(50, 256), first);
}

// While the patterns are converted the STATUS line names the pattern; a 64-pattern module of
// four tracks takes about 0.7 s of the machine's time (every byte one DOS call of 12 ticks).
TEST(ModuleImport, TheStatusLineShowsThePatternBeingConverted) {
    ModuleDisk disk;
    Module m;
    m.title = "SIXTY-FOUR";
    m.length = 64;
    // Each order entry names a pattern of its own. The import takes its pattern count from the
    // highest entry, so this is what makes it convert all 64.
    for (uint8_t p = 0; p < 64; ++p) {
        m.order[p] = p;
        m.put(p, 0, 0, ModuleCell(1, 428, 0, p));
    }
    disk.write("LONG.MOD", m.bytes());
    pc::Pc pc(disk.config());
    Screen during, after;
    pc::Tick chosen = 0, ended = 0;
    // Spelled out instead of using InSelector, because the click that starts the import has to be
    // a step of its own: the time is taken just before it and a screen is caught while it runs.
    const std::string choose = Click(128, 136) + "type LONG\nkey enter\nwait idle\n";
    RunInProcess(pc, {{"wait idle\n" + kLoadMod + choose, [&](pc::Pc& p) { chosen = p.now(); }},
                      {"click 130 146\nwait 25\n", [&](pc::Pc& p) { during = ScreenOf(p); }},
                      {"wait idle\n", [&](pc::Pc& p) { ended = p.now(); }},
                      {Settle(), [&](pc::Pc& p) { after = ScreenOf(p); }}});
    const std::string progress = StatusLine(during);
    ASSERT_EQ(progress.rfind("CONVERTING PATTERN: ", 0), 0u) << progress;
    // The prefix is 20 characters long, so the number starts at index 20. The strict bounds 0 and
    // 63 show that the screen was caught in the middle and that the number advances.
    const int shown = std::stoi(progress.substr(20));
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 63);
    EXPECT_EQ(NameLine(during), "SIXTY-FOUR");
    // Every byte of the header and of the 64 patterns is one DOS call of 12 ticks; the rest of
    // the command (the selector closing, the panel) takes far less.
    const pc::Tick reads = (1084 + 64 * 1024) * 12;
    EXPECT_GE(ended - chosen, reads);
    EXPECT_LT(ended - chosen, reads + pc::kPitInputHz / 10);
    EXPECT_EQ(StatusLine(after), "");
    EXPECT_EQ(Panel(after)[3], "064");
}

// A file that is no module: the dialog, then the complaint; no song, no device, the song area
// untouched, the screen under the dialog given back.
TEST(ModuleImport, AFileThatIsNoModuleOpensNoSong) {
    ModuleDisk disk;
    Module m;
    // Only the signature is wrong. Length, order and the cell would make a song, so anything of
    // them found in memory or on the panel means the import went on past the check.
    m.signature = "M!K!";
    m.length = 9;
    m.order[0] = 3;
    m.put(3, 0, 0, ModuleCell(1, 428, 0, 0));
    disk.write("FAKE.MOD", m.bytes());
    pc::Pc pc(disk.config());
    Screen start, dialog, after;
    std::vector<uint8_t> song;
    // The dialog has to be captured before the key that closes it; the start screen is taken from
    // the same machine, so the later comparisons need no second run.
    RunInProcess(pc, {{"wait idle\n" + Settle(), [&](pc::Pc& p) { start = ScreenOf(p); }},
                      {kLoadMod + InSelector("FAKE"), [&](pc::Pc& p) { dialog = ScreenOf(p); }},
                      {"key o\nwait idle\n" + Settle(), [&](pc::Pc& p) {
                           after = ScreenOf(p);
                           song = Memory(p, SongAddress(p), kSongAreaSize + 4096);
                       }}});
    // Each line is centred on x = 163: characters are 8 pixels wide, so half the width is 4 times
    // the length, and 11 characters start at 119. The message breaks after 15 characters even
    // inside a word, hence "MO" and "DULE !".
    EXPECT_EQ(TextAt(dialog, 163 - 4 * 11, 65, 11, 2, 12), "VOXAREL 2.4");
    EXPECT_EQ(TextAt(dialog, 163 - 4 * 15, 94, 15, 2, 12), "NOT AN AMIGA MO");
    EXPECT_EQ(TextAt(dialog, 163 - 4 * 6, 100, 6, 2, 12), "DULE !");
    EXPECT_EQ(StatusLine(after), "ERROR: NOT A STANDART 31 INSTRUMENTS AMIGA MODULE!");
    EXPECT_EQ(Panel(after), kStartPanel);
    EXPECT_EQ(NameLine(after), "");
    EXPECT_TRUE(SameIn(after, start, {105, 0, 119, 59})) << "no device marked";
    EXPECT_TRUE(SameIn(after, start, {0, 0, 319, 8}));
    EXPECT_TRUE(SameIn(after, start, {100, 60, 223, 108})) << "the dialog left no trace";
    // Reads 4096 bytes past the song area as well, to catch a first pattern converted before the
    // refusal.
    EXPECT_EQ(song, std::vector<uint8_t>(kSongAreaSize + 4096, 0));
}

// A name typed into the selector need not exist. The error of the failed open is shown, the panel
// stays as at start, and the attempt must not leave an empty NONE.MOD behind.
TEST(ModuleImport, AMissingModuleOpensNoSong) {
    ModuleDisk disk;
    pc::Pc pc(disk.config());
    Screen after;
    RunInProcess(pc, {{"wait idle\n" + kLoadMod + InSelector("NONE") + Settle(),
                       [&](pc::Pc& p) { after = ScreenOf(p); }}});
    // The blank after \xF8 is needed: a hexadecimal escape takes every hex digit that follows, so
    // "\xF853" would be read as one character.
    EXPECT_EQ(StatusLine(after), "VX-DOS: ERROR N\xF8 53 FOUND!");
    EXPECT_EQ(Panel(after), kStartPanel);
    EXPECT_TRUE(SameIn(after, StartScreen(disk), {105, 0, 119, 59}));
    EXPECT_FALSE(fs::exists(disk.folder.file("NONE.MOD")));
}

// ---- The real modules, against a reader of our own ------------------------------------------

// The published period table as the reference folder holds it, with its fourth octave.
std::vector<std::array<int, 48>> ReadPeriods() {
    // One row per finetune, in the order of the file. With the file absent the table is empty, and
    // Convert then finds no note for any period.
    std::vector<std::array<int, 48>> table;
    std::ifstream in(VOXAR_SHARED_DIR "/data/protracker-periods.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string finetune;
        words >> finetune;
        std::array<int, 48> row{};
        for (int i = 0; i < 36; ++i)
            words >> row[i];
        // The file holds three octaves; the fourth is the third halved, rounded down: 214 gives
        // 107.
        for (int i = 0; i < 12; ++i)
            row[36 + i] = row[24 + i] / 2;
        table.push_back(row);
    }
    return table;
}

// What the format's rules make of a module: song area and pattern area, byte for byte.
struct Expected {
    int tracks = 0, patterns = 0, length = 0, restart = 0;
    // Written with the constructor call because braces would make a vector of two elements, the
    // size and 0.
    std::vector<uint8_t> song_area = std::vector<uint8_t>(kSongAreaSize, 0);
    std::vector<uint8_t> pattern_area;
    bool short_file = false;
};

// Skips leading blanks and stops at the first character that is no digit: " 8" gives 8. Blank or
// non-numeric text gives 0, which Expect refuses as a track count.
int Digits(const std::string& s) {
    size_t i = s.find_first_not_of(' ');
    int v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// Turns one module cell into a song cell of note, sample, command and parameter. An effect that no
// branch below names leaves command and parameter 0.
std::array<uint8_t, 4> Convert(const uint8_t* b, const std::vector<std::array<int, 48>>& periods) {
    const int period = (b[0] & 0x0F) * 256 + b[1];
    // High nibble the octave from 1, low nibble the note from 1 to 12; index 12 gives 21h. Every
    // note found is non-zero, so it also ends both loops and the first finetune row that matches
    // wins. Period 0 or one in no row stays 0, an empty note.
    uint8_t note = 0;
    for (size_t f = 0; f < periods.size() && period != 0 && note == 0; ++f)
        for (int i = 0; i < 48 && note == 0; ++i)
            if (periods[f][i] == period)
                note = static_cast<uint8_t>((i / 12 + 1) * 16 + i % 12 + 1);
    const auto sample = static_cast<uint8_t>((b[0] & 0xF0) | (b[2] >> 4));
    const int effect = b[2] & 0x0F, xx = b[3], x = xx >> 4, y = xx & 0x0F;
    int command = 0, parameter = 0;
    if (effect == 0) {
        parameter = xx;
    } else if (effect == 1 || effect == 2) {
        command = effect + 2;
        // Only the low byte of the product is kept: 21h gives 33 x 8 = 264, stored as 8.
        parameter = ((xx & 0x3F) * 8) % 256;
    } else if (effect == 0xB || effect == 0xD) {
        command = 0xF, parameter = 1;
    } else if (effect == 0xC) {
        if (xx == 0) {
            command = 0xF, parameter = 2;
        } else {
            // The scale is turned round and reduced to 0 to 15: 1 gives 15, 20h gives 7. The
            // minimum keeps 64 and above from going negative; they give 0 like 63. Zero has a
            // command of its own above.
            command = 5, parameter = (63 - std::min(xx, 63)) / 4;
        }
    } else if (effect == 0xE) {
        // The high digit picks the command and the low digit is the parameter, except for 0 and C,
        // which have fixed parameters. C becomes the same pair as effect C with volume 0.
        if (x == 0) command = 0xE, parameter = 1;
        if (x == 1) command = 3, parameter = y;
        if (x == 2) command = 4, parameter = y;
        if (x == 9) command = 0xA, parameter = y;
        if (x == 0xC) command = 0xF, parameter = 2;
    } else if (effect == 0xF && xx <= 31) {
        command = 0xB;
        // Scaled by 7/5 and rounded to nearest: 4 gives 5.6, so 6, and 6 gives 8.4, so 8. Values
        // above 31 do not reach this branch and yield an empty command.
        const double exact = 7.0 * xx / 5.0;
        parameter = static_cast<int>(exact + 0.5);
    }
    return {note, sample, static_cast<uint8_t>(command), static_cast<uint8_t>(parameter)};
}

Expected Expect(const std::string& file, const std::vector<std::array<int, 48>>& periods) {
    Expected e;
    std::string bytes = file;
    // Kept before the padding, since the padded size would hide a short header from the test for a
    // short file. The padding lets the signature be cut out of a file of any length; later bytes
    // past the end read as 0 through `at`.
    const size_t real_size = bytes.size();
    if (bytes.size() < 1084) bytes.resize(1084, '\0');
    const auto at = [&](size_t i) { return static_cast<uint8_t>(i < bytes.size() ? bytes[i] : 0); };
    const std::string signature = bytes.substr(1080, 4);
    // The count stands in one or two places by form: "M.K." has none and means 4, "12CH" two
    // digits in front, "8CHN" one in front, "FLT4" one behind.
    if (signature == "M.K.") e.tracks = 4;
    if (signature.substr(2) == "CH") e.tracks = Digits(signature.substr(0, 2));
    if (signature.substr(1) == "CHN") e.tracks = Digits(signature.substr(0, 1));
    if (signature.substr(0, 3) == "FLT") e.tracks = Digits(signature.substr(3));
    if (e.tracks < 1 || e.tracks > 32) return e;
    for (int i = 0; i < 20; ++i)
        e.song_area[i] = at(i);
    // Of each 30-byte sample record only the 20 characters of the name are carried over, into a
    // 64-byte instrument record; the rest of that record must stay 0.
    for (int k = 0; k < 31; ++k)
        for (int i = 0; i < 20; ++i)
            e.song_area[276 + 64 * k + i] = at(20 + 30 * k + i);
    e.length = std::clamp<int>(at(950), 1, 128);
    // A restart position past the end of the song becomes 0: with length 3, 2 is kept and 3 is
    // not.
    e.restart = at(951) > e.length - 1 ? 0 : at(951);
    // The number of patterns that fit 64 KB at 64 rows of 4 bytes per track: 64 for 4 tracks, 8
    // for 32.
    const int limit = 65536 / (e.tracks * 256);  // the block of 16 MB holds more
    int highest = 0;
    // All 128 entries count, also those past the song's length, so a pattern named only there is
    // still imported. Entries beyond the limit are lowered to the last pattern that fits.
    for (int p = 0; p < 128; ++p) {
        const int entry = std::min<int>(at(952 + p), limit - 1);
        e.song_area[20 + p] = static_cast<uint8_t>(entry);
        highest = std::max(highest, entry);
    }
    e.patterns = std::min(highest + 1, limit);
    const size_t cells = static_cast<size_t>(e.patterns) * 64 * e.tracks;
    // Both formats store a pattern row by row with the tracks side by side, so the cells convert
    // in file order without rearranging.
    for (size_t c = 0; c < cells; ++c) {
        uint8_t raw[4];
        for (size_t i = 0; i < 4; ++i)
            raw[i] = at(1084 + 4 * c + i);
        const std::array<uint8_t, 4> cell = Convert(raw, periods);
        e.pattern_area.insert(e.pattern_area.end(), cell.begin(), cell.end());
    }
    // Only the header and the patterns count: one pattern of four tracks needs 1084 + 1024 = 2108
    // bytes. Missing sample data does not make the file short.
    e.short_file = real_size < 1084 + 4 * cells;
    return e;
}

// Runs while the tests are being registered, so a missing folder must not throw: the error code
// makes the iteration empty instead. Only the lower-case extension ".mod" is taken.
std::vector<std::string> ReferenceModules() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(VOXAR_SHARED_DIR "/mods", error))
        if (entry.path().extension() == ".mod") names.push_back(entry.path().filename().string());
    // The directory's order is unspecified; sorting keeps the order of the tests the same from run
    // to run.
    std::sort(names.begin(), names.end());
    // A name that matches no file leaves one test, which then skips with a message.
    if (names.empty()) names.push_back("none");
    return names;
}

// Decimal with leading zeros, as the panel shows most counts: 64 gives "064". The instrument count
// is hexadecimal there and is written out as "01F" by the test.
std::string Padded(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", value);
    return text;
}

class RealModule : public ::testing::TestWithParam<std::string> {};

TEST_P(RealModule, ImportsAsTheFormatSays) {
    const fs::path path = fs::path(VOXAR_SHARED_DIR) / "mods" / GetParam();
    if (!fs::exists(path))
        GTEST_SKIP() << "no reference modules at " VOXAR_SHARED_DIR
                        "/mods: the small modules "
                        "of the other tests cover the import";
    const std::string file = host::testing::ReadFile(path.string()).value_or("");
    const Expected e = Expect(file, ReadPeriods());
    ASSERT_GT(e.tracks, 0) << "every reference module has a signature the import knows";
    ModuleDisk disk;
    disk.write("TUNE.MOD", file);
    pc::Pc pc(disk.config());
    Screen after;
    std::vector<uint8_t> song_area, pattern_area, beyond;
    // The size of the pattern area comes from the expected song, not from the program, so a wrong
    // pattern count shows up as differing cells or as bytes beyond the end.
    RunInProcess(
        pc, {{"wait idle\n" + kLoadMod + InSelector("TUNE") + Settle(), [&](pc::Pc& p) {
                  after = ScreenOf(p);
                  const uint32_t song = SongAddress(p);
                  song_area = Memory(p, song, kSongAreaSize);
                  pattern_area =
                      Memory(p, song + kSongAreaSize, static_cast<uint32_t>(e.pattern_area.size()));
                  beyond = Memory(
                      p, song + kSongAreaSize + static_cast<uint32_t>(e.pattern_area.size()), 8192);
              }}});
    EXPECT_EQ(song_area, e.song_area);
    ASSERT_EQ(pattern_area.size(), e.pattern_area.size());
    // Compared cell by cell so that a failure names its place: with 4 tracks, cell 517 is pattern
    // 2, row 1, track 1. The first difference ends the test, as a shift would make every later
    // cell differ.
    for (size_t i = 0; i < e.pattern_area.size(); i += 4) {
        const std::vector<uint8_t> got(pattern_area.begin() + static_cast<long>(i),
                                       pattern_area.begin() + static_cast<long>(i + 4));
        const std::vector<uint8_t> want(e.pattern_area.begin() + static_cast<long>(i),
                                        e.pattern_area.begin() + static_cast<long>(i + 4));
        const size_t cell = i / 4, row_cells = static_cast<size_t>(e.tracks);
        ASSERT_EQ(got, want) << "pattern " << cell / (64 * row_cells) << " row "
                             << cell / row_cells % 64 << " track " << cell % row_cells;
    }
    EXPECT_EQ(beyond, std::vector<uint8_t>(8192, 0)) << "nothing past the last pattern";
    EXPECT_EQ(Panel(after),
              (PanelValues{"000", Padded(e.length), Padded(e.song_area[20]), Padded(e.patterns),
                           Padded(e.restart), "000", "01F", Padded(e.tracks)}));
    EXPECT_EQ(StatusLine(after), e.short_file ? kTooShort : "");
}

INSTANTIATE_TEST_SUITE_P(ReferenceFolder, RealModule, ::testing::ValuesIn(ReferenceModules()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dot and the like are replaced. File names must still differ after
                             // that, since test names have to be unique.
                             std::string name = param.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace voxar::shell::testing

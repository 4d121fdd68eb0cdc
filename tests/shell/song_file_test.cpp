// Songs on a real disk, as a user saves and loads them: the menu, the file selector and the song
// file, run headless with the current directory in a scratch folder. What a user sees (the panel,
// the STATUS line, the device marked) and what is on the disk, byte for byte.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/test_files.h"
#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLoadVxr = ClickMenu(1, 2);
const std::string kSaveVxr = ClickMenu(1, 3);
const std::string kLoadSpl = ClickMenu(2, 2);
const std::string kDialogOk = Click(133, 129);
const PanelValues kStartPanel = {"000", "001", "000", "001", "000", "000", "000", "001"};
constexpr uint32_t kOrderList = 20;
constexpr uint32_t kRecords = 276;

std::string Hex2(uint32_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X ", v & 0xFF);
    return text;
}

// A text-header song file as the format describes it, with a body of `body` bytes.
std::string TextSong(uint32_t tracks, uint32_t patterns, uint32_t length, uint32_t instruments,
                     uint32_t restart, uint32_t divisor, const std::string& body,
                     uint32_t reserved = 0) {
    char tail[32];
    std::snprintf(tail, sizeof tail, "%04X %08X", divisor, static_cast<uint32_t>(body.size()));
    return "VOXARL NC " + Hex2(tracks - 1) + Hex2(reserved) + Hex2(patterns - 1) +
           Hex2(length - 1) + Hex2(instruments) + Hex2(restart) + tail + std::string(8, ' ') +
           "\x1A" + body;
}

// Song area bytes 0 .. 275 + 64n and the patterns, each byte from its offset (never zero), then
// the trailer.
std::string SongBody(uint32_t instruments, uint32_t pattern_bytes, uint8_t seed) {
    std::string body;
    for (uint32_t i = 0; i < kRecords + 64 * instruments + pattern_bytes; ++i)
        body.push_back(static_cast<char>(1 + (i * 7 + seed) % 251));
    return body + "[ZEPHYRINE]";
}

std::vector<uint8_t> Memory(pc::Pc& pc, uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = pc.memory().read8(address + i);
    return bytes;
}

std::vector<uint8_t> FileBytes(const std::string& text, size_t from, size_t count) {
    return {text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(from + count)};
}

struct SongDisk {
    pc::PcConfig config(uint32_t xms_kb = 16384) const {
        pc::PcConfig c = VoxarConfig(xms_kb);
        c.host_current_directory = folder.path().string();
        return c;
    }
    std::string file(const std::string& name) const { return folder.file(name); }
    std::string read(const std::string& name) const {
        return host::testing::ReadFile(file(name)).value_or("<missing>");
    }
    void write(const std::string& name, const std::string& bytes) const {
        host::testing::WriteFile(file(name), bytes);
    }
    host::testing::ScratchFolder folder;
};

// The song of the format's example: 4 tracks, 3 patterns, length 5, 8 instruments, restart 0,
// the default divisor; made on the main screen.
const std::string kExampleSong = "wait idle\n" + ClickArrow(kVoices, kUp, 3) + ClickDevice(2) +
                                 ClickArrow(kPatternCount, kUp, 2) + ClickArrow(kLength, kUp, 4) +
                                 ClickArrow(kInstrumentCount, kUp, 8);

TEST(SongFile, TheHeaderOfASavedSongAndItsLengthField) {
    SongDisk disk;
    pc::Pc pc(disk.config());
    std::string status;
    RunInProcess(pc, {{kExampleSong + kSaveVxr + InSelector("SONG") + Settle(),
                       [&](pc::Pc& m) { status = StatusLine(ScreenOf(m)); }}});
    const std::string saved = disk.read("SONG.VXR");
    EXPECT_EQ(saved.substr(0, 50),
              "VOXARL NC 03 00 02 04 08 00 428F 00000F1F" + std::string(8, ' ') + "\x1A");
    EXPECT_EQ(saved.size(), 50u + 276 + 8 * 64 + 4 * 3 * 256 + 11);
    EXPECT_EQ(saved.substr(saved.size() - 11), "[ZEPHYRINE]");
    EXPECT_EQ(status, "");
}

// Saved, discarded and loaded again: the same song areas up to the last record and the last
// pattern, the same values; the device comes back as AdLib whatever it was, the position as 0.
TEST(SongFile, ASongSavedDiscardedAndLoadedAgainIsTheSameSong) {
    SongDisk disk;
    pc::Pc pc(disk.config());
    const uint32_t area = 276 + 8 * 64, patterns = 4 * 3 * 256;
    std::vector<uint8_t> song_before, patterns_before, song_after, patterns_after;
    PanelValues before, after;
    Screen loaded_screen;
    uint32_t song = 0;
    const std::string make = "wait idle\n" + ClickArrow(kVoices, kUp, 3) + ClickDevice(4) +
                             ClickArrow(kPatternCount, kUp, 2) + ClickArrow(kLength, kUp, 4) +
                             ClickArrow(kInstrumentCount, kUp, 8) + ClickArrow(kRestart, kUp, 2) +
                             ClickArrow(kPosition, kUp, 3);
    RunInProcess(pc, {{make,
                       [&](pc::Pc& m) {
                           song = SongAddress(m);
                           for (uint32_t i = 0; i < area + patterns; ++i)
                               m.memory().write8(song + (i < area ? i : kSongAreaSize + i - area),
                                                 static_cast<uint8_t>(i * 13 + 1));
                           m.memory().write8(song + kOrderList, 2);  // position 0 plays 2
                           song_before = Memory(m, song, area);
                           patterns_before = Memory(m, song + kSongAreaSize, patterns);
                       }},
                      {Settle(), [&](pc::Pc& m) { before = Panel(ScreenOf(m)); }},
                      {kSaveVxr + InSelector("ROUND") + ClickDevice(4) + kLoadVxr +
                           Click(130, 146) + Settle(),  // the selector offers ROUND.VXR
                       [&](pc::Pc& m) {
                           song_after = Memory(m, song, area);
                           patterns_after = Memory(m, song + kSongAreaSize, patterns);
                           after = Panel(ScreenOf(m));
                           loaded_screen = ScreenOf(m);
                       }}});
    EXPECT_EQ(song_after, song_before);
    EXPECT_EQ(patterns_after, patterns_before);
    EXPECT_EQ(before[kPosition], "003");
    PanelValues expected = before;
    expected[kPosition] = "000";
    expected[kPattern] = "002";
    EXPECT_EQ(after, expected);
    const Screen start = [&] {
        pc::Pc fresh(disk.config());
        Screen s;
        RunInProcess(fresh, {{"wait idle\n" + Settle(), [&](pc::Pc& m) { s = ScreenOf(m); }}});
        return s;
    }();
    EXPECT_TRUE(XoredIn(loaded_screen, start, ui::layout::DeviceHighlight(2)));
    EXPECT_TRUE(SameIn(loaded_screen, start, ui::layout::DeviceHighlight(4)));
}

// The divisor and the reserved value travel through a load and a save unchanged, even a divisor
// below 1000h; a restart past the end becomes 0.
TEST(SongFile, TheHeaderValuesSurviveALoadAndASave) {
    SongDisk disk;
    disk.write("IN.VXR", TextSong(2, 1, 3, 1, 9, 0x0ABC, SongBody(1, 2 * 256, 5), 0x5A));
    pc::Pc pc(disk.config());
    PanelValues panel;
    RunInProcess(pc, {{"wait idle\n" + kLoadVxr + InSelector("IN") + Settle(),
                       [&](pc::Pc& m) { panel = Panel(ScreenOf(m)); }},
                      {kSaveVxr + InSelector("OUT") + Settle(), nullptr}});
    EXPECT_EQ(panel,
              (PanelValues{"000", "003", panel[kPattern], "001", "000", "000", "001", "002"}));
    EXPECT_EQ(disk.read("OUT.VXR").substr(0, 33), "VOXARL NC 01 5A 00 02 01 00 0ABC ");
}

// Every way a load can be refused: nothing changes, the STATUS line says why.
TEST(SongFile, ALoadThatIsRefusedChangesNothing) {
    const std::string format = "ERROR: FILE IS NOT A GOOD VOXAREL FORMAT!";
    struct Case {
        const char* name;
        std::string bytes;  // empty: no such file
        std::string status;
    };
    const Case cases[] = {
        {"missing", "", "VX-DOS: ERROR N\xF8 53 FOUND!"},
        {"another format", "MThd this is no song file at all, not even close to one ....", format},
        {"no blank after NC", "VOXARL NCX" + TextSong(2, 1, 1, 0, 0, 0x428F, "").substr(10),
         format},
        {"header cut short", "VOXARL NC 03 00 02", format},
        {"only the magic", "VOXAR", format},
        {"33 tracks", TextSong(33, 1, 1, 0, 0, 0x428F, SongBody(0, 33 * 256, 1)), format},
        {"binary header cut short", "VOXAR " + std::string(20, 'N'), format},
    };
    for (const Case& c : cases) {
        SongDisk disk;
        if (!c.bytes.empty()) disk.write("BAD.VXR", c.bytes);
        pc::Pc pc(disk.config());
        Screen start, after;
        RunInProcess(pc, {{"wait idle\n" + Settle(), [&](pc::Pc& m) { start = ScreenOf(m); }},
                          {kLoadVxr + InSelector("BAD") + Settle(),
                           [&](pc::Pc& m) { after = ScreenOf(m); }}});
        EXPECT_EQ(StatusLine(after), c.status) << c.name;
        EXPECT_EQ(Panel(after), kStartPanel) << c.name;
        // No device is marked, and nothing was XOR-ed above the device column either.
        EXPECT_TRUE(SameIn(after, start, {105, 0, 119, 59})) << c.name;
        EXPECT_TRUE(SameIn(after, start, {0, 0, 319, 8})) << c.name;
        // A load never creates the file it was asked for.
        EXPECT_EQ(fs::exists(disk.file("BAD.VXR")), !c.bytes.empty()) << c.name;
    }
}

// The binary-header kind: its own device (AdLib for a byte outside the six), a length of 0 read
// as 1, a restart past the end as 0.
TEST(SongFile, ABinaryHeaderSongLoadsWithItsDevice) {
    struct Case {
        uint8_t device;
        const char* length;
        int marked;
        const char* shown_length;
    };
    const Case cases[] = {{4, "05", 4, "005"}, {9, "00", 2, "001"}, {0, "03", 2, "003"}};
    for (const Case& c : cases) {
        SongDisk disk;
        std::string header = "VOXAR " + std::string("BINARY TUNE") + std::string(9, '\0');
        header += std::string(" 02 01 ") + c.length + " 07" + std::string(12, ' ');
        header += std::string("\x34\x12", 2) + static_cast<char>(c.device);
        std::string area(4352, '\0');
        area[0] = 1;  // position 0 plays pattern 1
        std::string patterns(3 * 2 * 256, '\0');
        patterns[3 * 256] = 0x41;  // a note in pattern 1
        disk.write("OLD.VXR", header + area + patterns);
        pc::Pc pc(disk.config());
        Screen start, after;
        uint8_t note = 0;
        std::vector<uint8_t> name;
        RunInProcess(pc, {{"wait idle\n" + Settle(), [&](pc::Pc& m) { start = ScreenOf(m); }},
                          {kLoadVxr + InSelector("OLD") + Settle(), [&](pc::Pc& m) {
                               after = ScreenOf(m);
                               note = m.memory().read8(SongAddress(m) + kSongAreaSize + 3 * 256);
                               name = Memory(m, SongAddress(m), 11);
                           }}});
        // The panel shows hexadecimal: 64 instruments are 040.
        EXPECT_EQ(Panel(after),
                  (PanelValues{"000", c.shown_length, "001", "002", "000", "000", "040", "003"}))
            << int{c.device};
        EXPECT_TRUE(XoredIn(after, start, ui::layout::DeviceHighlight(c.marked))) << int{c.device};
        EXPECT_EQ(note, 0x41);
        EXPECT_EQ(std::string(name.begin(), name.end()), "BINARY TUNE");
    }
}

// More patterns than the block holds: the first ones load; a body cut short loads with zeros
// where the file had nothing (never what the transfer buffer held) and says so.
TEST(SongFile, PatternsPastTheBlockStayUnreadAndAShortBodyLoadsZeros) {
    {
        SongDisk disk;
        // 80 KB for the song: (81920 - 16660) / 1024 = 63 patterns of 4 tracks.
        disk.write("BIG.VXR", TextSong(4, 100, 1, 0, 0, 0x428F, SongBody(0, 100 * 1024, 3)));
        pc::Pc pc(disk.config(144));
        PanelValues panel;
        std::vector<uint8_t> last;
        RunInProcess(pc, {{"wait idle\n" + kLoadVxr + InSelector("BIG") + Settle(), [&](pc::Pc& m) {
                               panel = Panel(ScreenOf(m));
                               last = Memory(m, SongAddress(m) + kSongAreaSize + 62 * 1024, 1024);
                           }}});
        EXPECT_EQ(panel[kPatternCount], "063");
        const std::string body = SongBody(0, 100 * 1024, 3);
        EXPECT_EQ(last, FileBytes(body, 276 + 62 * 1024, 1024));
    }
    {
        SongDisk disk;
        const std::string whole = TextSong(2, 3, 1, 0, 0, 0x428F, SongBody(0, 3 * 512, 9));
        disk.write("CUT.VXR", whole.substr(0, 50 + 276 + 512 + 100));
        pc::Pc pc(disk.config());
        std::string status;
        std::vector<uint8_t> patterns;
        RunInProcess(pc, {{"wait idle\n",
                           [](pc::Pc& m) {  // what an earlier transfer left in the buffer
                               for (uint32_t i = 0; i < 0x10000; ++i)
                                   m.memory().write8(0x32000 + i, 0xEE);
                           }},
                          {kLoadVxr + InSelector("CUT") + Settle(), [&](pc::Pc& m) {
                               status = StatusLine(ScreenOf(m));
                               patterns = Memory(m, SongAddress(m) + kSongAreaSize, 3 * 512);
                           }}});
        EXPECT_EQ(status, "WARNING: FILE TOO SHORT, MISSING BYTES READ AS 0!");
        const std::string body = SongBody(0, 3 * 512, 9);
        std::vector<uint8_t> expected(3 * 512, 0);  // what the file has, then zeros
        std::copy_n(body.begin() + 276, 612, expected.begin());
        EXPECT_EQ(patterns, expected);
    }
}

// LOAD SPL answered OK: the song name, the whole order list and records 1..n from a song file;
// the other records, the patterns and the song's values stay.
TEST(SongFile, LoadingAllInstrumentsTakesTheNameOrderListAndTheirRecords) {
    SongDisk disk;
    std::string body(276 + 2 * 64, '\0');
    std::copy_n("KIT SONG", 8, body.begin());
    body[kOrderList] = 1;
    for (int i = 0; i < 2 * 64; ++i)
        body[kRecords + i] = static_cast<char>(0x80 + i % 64);
    disk.write("KIT.VXR", TextSong(4, 5, 9, 2, 0, 0x428F, body + "[ZEPHYRINE]"));
    pc::Pc pc(disk.config());
    std::vector<uint8_t> records, name;
    PanelValues panel;
    std::string shown_name;
    RunInProcess(pc, {{"wait idle\n" + ClickDevice(2) + ClickArrow(kPatternCount, kUp, 2) +
                           ClickArrow(kInstrumentCount, kUp, 4),
                       [](pc::Pc& m) {
                           const uint32_t song = SongAddress(m);
                           for (uint32_t i = 0; i < 4 * 64; ++i)
                               m.memory().write8(song + kRecords + i, 0x11);
                       }},
                      {kLoadSpl + kDialogOk + InSelector("KIT") + Settle(), [&](pc::Pc& m) {
                           records = Memory(m, SongAddress(m) + kRecords, 4 * 64);
                           name = Memory(m, SongAddress(m), 8);
                           panel = Panel(ScreenOf(m));
                           shown_name = NameLine(ScreenOf(m));
                       }}});
    std::vector<uint8_t> expected(4 * 64, 0x11);  // records 1 and 2 from the file, 3 and 4 kept
    std::copy_n(body.begin() + kRecords, 2 * 64, expected.begin());
    EXPECT_EQ(records, expected);
    EXPECT_EQ(std::string(name.begin(), name.end()), "KIT SONG");
    EXPECT_EQ(panel, (PanelValues{"000", "001", "001", "003", "000", "000", "002", "001"}));
    EXPECT_EQ(shown_name, "KIT SONG");
}

// ---- Saves that fail keep the old file ------------------------------------------------------

const std::string kOldFile = "the previous file, which no failed save may touch";

// A full disk at every write of a save: the header, the song area, each piece of the patterns,
// the trailer. Each time the old file stays byte for byte and the STATUS line says so.
TEST(SongFile, AFullDiskAtAnyWriteKeepsTheOldFile) {
    const uint32_t area = 276 + 8 * 64, patterns = 4 * 3 * 256, total = 50 + area + patterns + 11;
    for (uint32_t room : {0u, 49u, 50u, 50u + area - 1, 50u + area + 100, total - 1, total}) {
        SongDisk disk;
        disk.write("SONG.VXR", kOldFile);
        pc::PcConfig config = disk.config();
        config.file_faults.disk_full_after = room;
        pc::Pc pc(config);
        std::string status;
        RunInProcess(pc, {{kExampleSong + kSaveVxr + InSelector("SONG") + Settle(),
                           [&](pc::Pc& m) { status = StatusLine(ScreenOf(m)); }}});
        if (room < total) {
            EXPECT_EQ(disk.read("SONG.VXR"), kOldFile) << room;
            EXPECT_EQ(status, "ERROR: DISK FULL, SONG NOT SAVED!") << room;
        } else {
            EXPECT_EQ(disk.read("SONG.VXR").size(), total);
            EXPECT_EQ(status, "");
        }
    }
}

// A read-only file, and a new file in a read-only folder: refused by their mode bits (root
// could write them), the old file kept; a read-only song still loads.
TEST(SongFile, AReadOnlyFileOrFolderRefusesTheSaveAndAReadOnlySongStillLoads) {
    SongDisk disk;
    disk.write("SONG.VXR", kOldFile);
    fs::permissions(disk.file("SONG.VXR"), fs::perms(0444));
    fs::create_directory(disk.file("LOCKED"));
    fs::permissions(disk.file("LOCKED"), fs::perms(0555));
    disk.write("TUNE.VXR", TextSong(1, 1, 1, 0, 0, 0x428F, SongBody(0, 256, 2)));
    fs::permissions(disk.file("TUNE.VXR"), fs::perms(0444));
    pc::Pc pc(disk.config());
    std::string file_status, folder_status;
    PanelValues loaded;
    // The list shows ".", ".." and then LOCKED: its row is the third.
    const std::string into_locked = Click(150, 84);
    RunInProcess(pc, {{"wait idle\n" + kLoadVxr + InSelector("TUNE") + Settle(),
                       [&](pc::Pc& m) { loaded = Panel(ScreenOf(m)); }},
                      {kSaveVxr + InSelector("SONG") + Settle(),
                       [&](pc::Pc& m) { file_status = StatusLine(ScreenOf(m)); }},
                      {kSaveVxr + into_locked + InSelector("NEW") + Settle(),
                       [&](pc::Pc& m) { folder_status = StatusLine(ScreenOf(m)); }}});
    EXPECT_EQ(loaded[kLength], "001");
    EXPECT_EQ(loaded[kVoices], "001");
    EXPECT_EQ(disk.read("SONG.VXR"), kOldFile);
    EXPECT_EQ(file_status, "ERROR: FILE CANNOT BE WRITTEN, SONG NOT SAVED!");
    EXPECT_EQ(folder_status, "ERROR: FILE CANNOT BE WRITTEN, SONG NOT SAVED!");
    EXPECT_FALSE(fs::exists(disk.file("LOCKED/NEW.VXR")));
    fs::permissions(disk.file("LOCKED"), fs::perms(0755));  // so the scratch folder can go
}

// A real disk that fills up: the real program under a file-size limit (the signal that the limit
// raises ignored, so writes past it come back short, as on a full disk).
TEST(SongFile, ARealFullDiskKeepsTheOldFile) {
    SongDisk disk;
    disk.write("SONG.VXR", kOldFile);
    // 8 tracks x 40 patterns: 80 KB of patterns, past a 64 KB limit.
    const std::string script = "wait idle\n" + ClickArrow(kVoices, kUp, 7) + ClickDevice(2) +
                               ClickArrow(kPatternCount, kUp, 39) + kSaveVxr + InSelector("SONG") +
                               Settle() + Shot("after.png");
    disk.write("script.txt", script);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        if (chdir(disk.folder.path().c_str()) != 0) _exit(120);
        std::freopen("/dev/null", "w", stdout);
        execl(VOXAR_BINARY, VOXAR_BINARY, "--headless", "--script", "script.txt",
              static_cast<char*>(nullptr));
        _exit(121);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(disk.read("SONG.VXR"), kOldFile);
    auto shot = ReadShot(disk.file("after.png"));
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(StatusLine(*shot), "ERROR: DISK FULL, SONG NOT SAVED!");
}

// A crash between the last write and the replacement: the process ends there, and the old file
// is still whole.
TEST(SongFile, ACrashBeforeTheReplacementKeepsTheOldFile) {
    SongDisk disk;
    disk.write("SONG.VXR", kOldFile);
    constexpr int kCrashed = 86;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pc::PcConfig config = disk.config();
        config.file_faults.before_replace = [] { _exit(kCrashed); };
        pc::Pc pc(config);
        RunInProcess(pc, {{kExampleSong + kSaveVxr + InSelector("SONG") + Settle(), nullptr}});
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kCrashed);
    EXPECT_EQ(disk.read("SONG.VXR"), kOldFile);
}

// An instrument count of 256 does not fit the header's two digits: the save is refused with the
// way out, the old file kept.
TEST(SongFile, TwoHundredFiftySixInstrumentsAreRefusedWithTheWayOut) {
    SongDisk disk;
    disk.write("SONG.VXR", kOldFile);
    pc::Pc pc(disk.config());
    std::string status;
    RunInProcess(pc, {{"wait idle\n" + ClickDevice(2) + HoldArrow(kInstrumentCount, kUp, 1700) +
                           kSaveVxr + InSelector("SONG") + Settle(),
                       [&](pc::Pc& m) { status = StatusLine(ScreenOf(m)); }}});
    EXPECT_EQ(status, "ERROR: 255 INSTRUMENTS AT MOST, LOWER NB INSTR!");
    EXPECT_EQ(disk.read("SONG.VXR"), kOldFile);
}

}  // namespace
}  // namespace voxar::shell::testing

namespace voxar::shell::testing {
namespace {

// SPEED in the settings panel sets the divisor PLAY programs the timer with: one step up makes
// every tick 16 PIT ticks longer, seen between the writes of a slide that moves every tick.
TEST(SongFile, OneSpeedStepUpMakesEveryTickOfPlaySixteenPitTicksLonger) {
    std::string body(276 + 64 + 64 * 4, '\0');
    const uint8_t sound[] = {2, 0x21, 0x3F, 0xF0, 0x0F, 0x00, 0x00, 0x21, 0x00, 0xF0, 0x0F, 0x00};
    std::copy(std::begin(sound), std::end(sound), body.begin() + kRecords + 20);
    const char cell[] = {0x4A, 0x01, 0x01, 0x01};  // A-4, instrument 1, a slide up every tick
    std::copy(std::begin(cell), std::end(cell), body.begin() + kRecords + 64);
    auto tick_period = [&](bool speed_up) {
        SongDisk disk;
        disk.write("SLIDE.VXR", TextSong(1, 1, 1, 1, 0, 0x428F, body + "[ZEPHYRINE]"));
        pc::Pc pc(disk.config());
        std::vector<pc::Tick> writes;
        const std::string speed = speed_up ? ClickMenu(0, 2) + Click(168, 16) + "key end\n" : "";
        RunInProcess(
            pc, {{"wait idle\n" + kLoadVxr + InSelector("SLIDE") + speed + Settle(),
                  [&](pc::Pc& m) {
                      m.sound().set_opl_write_observer([&](pc::Tick tick, uint8_t reg, uint8_t) {
                          if (reg == 0xA0) writes.push_back(tick);
                      });
                  }},
                 {ClickMenu(0, 0) + "wait 20\nkey esc\nwait idle\n", nullptr}});
        EXPECT_GT(writes.size(), 10u);
        std::vector<pc::Tick> gaps;
        for (size_t i = 3; i < writes.size(); ++i)
            gaps.push_back(writes[i] - writes[i - 1]);
        std::sort(gaps.begin(), gaps.end());
        EXPECT_EQ(gaps.front(), gaps.back()) << "ticks a fixed period apart";
        return gaps.empty() ? pc::Tick{0} : gaps.front();
    };
    EXPECT_EQ(tick_period(false), 0x428Fu);
    EXPECT_EQ(tick_period(true), 0x429Fu);
}

}  // namespace
}  // namespace voxar::shell::testing

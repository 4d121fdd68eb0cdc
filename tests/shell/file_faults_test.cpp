// What a disk can do to every load and save of the main screen, as a user meets it: the file
// gone between the selector and the read, no DOS handle left, a read fault at the start or in the
// body, a file that ends early, a refused create, a write fault, a full disk, a failing close.
// Each time the STATUS line says what happened, a failed save keeps the old file byte for byte,
// and a failed load leaves the song as it was wherever the file's rules say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/module_writer.h"
#include "host/test_files.h"
#include "main_screen_run.h"
#include "pc/dos.h"

namespace voxar::shell::testing {
namespace {

namespace fs = std::filesystem;

const std::string kOldFile = "the previous file, which no failed save may touch";
const std::string kDialogCancel = Click(190, 129);
constexpr uint32_t kRecords = 276;
constexpr uint32_t kWatched = kSongAreaSize + 4096;  // the song area and the first patterns

std::vector<uint8_t> Memory(pc::Pc& pc, uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = pc.memory().read8(address + i);
    return bytes;
}

std::string Header(const std::string& magic) {
    return magic + std::string(49 - magic.size(), ' ') + "\x1A";
}

std::string Bytes(size_t count, uint8_t seed) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<char>(1 + (i * 13 + seed) % 250));
    return out;
}

// A good file of each kind, which would change the song if it loaded.
std::string SampleFile() {
    return Header("VSPL") + "LOADED SAMPLE" + Bytes(64 - 13, 3) + "[ZEPHYRINE]";
}
std::string TrackFile() {
    return Header("VOXR") + Bytes(256, 5) + "[ZEPHYRINE]";
}
std::string SongFile() {
    // 1 track, 1 pattern, length 1, no instruments, divisor 428Fh.
    const std::string body = Bytes(kRecords + 256, 7) + "[ZEPHYRINE]";
    char tail[32];
    std::snprintf(tail, sizeof tail, "428F %08X", static_cast<uint32_t>(body.size()));
    return "VOXARL NC 00 00 00 00 00 00 " + std::string(tail) + std::string(8, ' ') + "\x1A" + body;
}
std::string ModuleFile() {
    files::testing::Module m;
    m.title = "LOADED MODULE";
    m.put(0, 0, 0, files::testing::ModuleCell(1, 428, 0, 0));
    return m.bytes();
}

struct Command {
    const char* what;
    std::string script;  // from the main screen to the name typed and OK
    std::string file;    // on the disk before, as the selector finds it
    std::string old;     // its contents
    bool save;
    bool with_song = true;  // only while a song is present (the loads of a song without)
};

const Command kLoadVxr = {
    "LOAD VXR", ClickMenu(1, 2) + InSelector("OLD"), "OLD.VXR", SongFile(), false, false};
const Command kSaveVxr = {"SAVE VXR", ClickMenu(1, 3) + InSelector("OLD"), "OLD.VXR", kOldFile,
                          true};
const Command kLoadSpl = {"LOAD SPL", ClickMenu(2, 2) + kDialogCancel + InSelector("OLD"),
                          "OLD.SPL", SampleFile(), false};
const Command kLoadAllSpl = {"LOAD SPL, all of a song",
                             ClickMenu(2, 2) + Click(133, 129) + InSelector("OLD"), "OLD.VXR",
                             SongFile(), false};
const Command kSaveSpl = {"SAVE SPL", ClickMenu(2, 3) + InSelector("OLD"), "OLD.SPL", kOldFile,
                          true};
const Command kLoadTrac = {"LOAD TRAC", ClickMenu(1, 4) + InSelector("OLD"), "OLD.TRK", TrackFile(),
                           false};
const Command kSaveTrac = {"SAVE TRAC", ClickMenu(2, 0) + InSelector("OLD"), "OLD.TRK", kOldFile,
                           true};
const Command kLoadMod = {
    "LOAD MOD", ClickMenu(2, 1) + InSelector("OLD"), "OLD.MOD", ModuleFile(), false, false};

struct Fault {
    const char* what;
    std::function<void(pc::DosFileFaults&)> set;
    // Done on the running machine before the command: files held open by another program.
    std::function<void(pc::Pc&, const std::string& file)> hold = nullptr;
};
const Fault kVanished = {"the file gone before the read",
                         [](pc::DosFileFaults& f) { f.vanish_at_open = 1; }};
const Fault kNoHandle = {"no DOS handle left", [](pc::DosFileFaults&) {},
                         [](pc::Pc& p, const std::string& file) {
                             for (int h = 5; h < pc::DosFiles::kHandles; ++h)
                                 ASSERT_EQ(p.dos().files().open(file, 0).error, 0);
                             ASSERT_NE(p.dos().files().open(file, 0).error, 0) << "a handle left";
                         }};
const Fault kFirstReadFails = {"a read fault at the first read",
                               [](pc::DosFileFaults& f) { f.read_fault_at = 1; }};
const Fault kBodyReadFails = {"a read fault in the body",
                              [](pc::DosFileFaults& f) { f.read_fault_at = 4; }};
// The instruments' load reads the magic, the header's rest, then the song area.
const Fault kAreaReadFails = {"a read fault in the song area",
                              [](pc::DosFileFaults& f) { f.read_fault_at = 3; }};
// The module is read a byte at a time: this read is the first byte of its patterns.
const Fault kPatternReadFails = {"a read fault in the patterns",
                                 [](pc::DosFileFaults& f) { f.read_fault_at = 1085; }};
const Fault kEndsEarly = {"the file ends after 60 bytes",
                          [](pc::DosFileFaults& f) { f.reads_end_after = 60; }};
const Fault kCreateRefused = {"the create refused",
                              [](pc::DosFileFaults& f) { f.refuse_create = true; }};
const Fault kWriteFails = {"a write fault", [](pc::DosFileFaults& f) { f.write_fault_at = 1; }};
const Fault kDiskFull = {"the disk full", [](pc::DosFileFaults& f) { f.disk_full_after = 20; }};
const Fault kCloseFails = {"the close fails", [](pc::DosFileFaults& f) { f.fail_close = true; }};

struct Case {
    const Command& command;
    const Fault& fault;
    std::string status;       // the STATUS line after it
    bool song_kept;           // the song area, the first patterns and the panel as they were
    std::string answer = "";  // the module import's dialog, when it shows
};

struct Outcome {
    std::string status;
    std::vector<uint8_t> before, after;
    PanelValues panel_before, panel_after;
};

// A song of one track on AdLib with one instrument, the current one (or no song, for the
// loads that make one), the records and pattern 0 filled with bytes of their own; then the
// command under the fault.
Outcome RunUnderFault(const Case& c) {
    host::testing::ScratchFolder folder;
    host::testing::WriteFile(folder.file(c.command.file), c.command.old);
    pc::PcConfig config = VoxarConfig();
    config.host_current_directory = folder.path().string();
    c.fault.set(config.file_faults);
    pc::Pc pc(config);
    Outcome out;
    const std::string song =
        ClickDevice(2) + ClickArrow(kInstrumentCount, kUp, 1) + ClickArrow(kInstrument, kUp, 1);
    RunInProcess(
        pc, {{"wait idle\n" + (c.command.with_song ? song : "") + Settle(),
              [&](pc::Pc& p) {
                  const uint32_t area = SongAddress(p);
                  for (uint32_t i = 0; i < 2 * 64; ++i)
                      p.memory().write8(area + kRecords + i, static_cast<uint8_t>(0x41 + i % 26));
                  for (uint32_t i = 0; i < 256; ++i)
                      p.memory().write8(area + kSongAreaSize + i, static_cast<uint8_t>(i * 3 + 1));
                  out.before = Memory(p, area, kWatched);
                  out.panel_before = Panel(ScreenOf(p));
                  if (c.fault.hold) c.fault.hold(p, c.command.file);
              }},
             {c.command.script + c.answer + Settle(), [&](pc::Pc& p) {
                  const Screen screen = ScreenOf(p);
                  out.status = StatusLine(screen);
                  out.panel_after = Panel(screen);
                  out.after = Memory(p, SongAddress(p), kWatched);
              }}});
    EXPECT_EQ(
        host::testing::ReadFile(folder.file(c.command.file)).value_or("<missing>") == c.command.old,
        c.command.save || c.fault.what != kVanished.what)
        << "the file on the disk";
    return out;
}

TEST(FileFaults, EveryLoadAndSaveSaysWhatTheDiskDidAndKeepsWhatItShould) {
    const std::string kError53 = "VX-DOS: ERROR N\xF8 53 FOUND!";
    const std::string kNotOurs = "ERROR: FILE IS NOT A GOOD VOXAREL FORMAT!";
    const std::string kNotOurSample = "NOT GOOD VOXAREL SAMPLE FORMAT!";
    const std::string kTooShort = "WARNING: FILE TOO SHORT, MISSING BYTES READ AS 0!";
    const std::string kNotAModule = "ERROR: NOT A STANDART 31 INSTRUMENTS AMIGA MODULE!";
    const std::string kDialog = "key o\nwait idle\n";
    const Case cases[] = {
        {kLoadVxr, kVanished, kError53, true},
        {kLoadVxr, kNoHandle, kError53, true},
        {kLoadVxr, kFirstReadFails, kNotOurs, true},
        {kLoadVxr, kBodyReadFails, kTooShort, false},
        {kLoadVxr, kEndsEarly, kTooShort, false},
        {kLoadVxr, kCloseFails, kError53, false},
        {kSaveVxr, kNoHandle, "ERROR: FILE CANNOT BE WRITTEN, SONG NOT SAVED!", true},
        {kSaveVxr, kCreateRefused, "ERROR: FILE CANNOT BE WRITTEN, SONG NOT SAVED!", true},
        {kSaveVxr, kWriteFails, "ERROR: DISK FULL, SONG NOT SAVED!", true},
        {kSaveVxr, kDiskFull, "ERROR: DISK FULL, SONG NOT SAVED!", true},
        {kSaveVxr, kCloseFails, "ERROR: DISK ERROR, SONG NOT SAVED!", true},
        {kLoadSpl, kVanished, kError53, true},
        {kLoadSpl, kNoHandle, kError53, true},
        {kLoadSpl, kFirstReadFails, kNotOurSample, true},
        {kLoadSpl, kEndsEarly, kNotOurSample, true},
        {kLoadSpl, kCloseFails, kError53, false},
        {kLoadAllSpl, kVanished, kError53, true},
        {kLoadAllSpl, kNoHandle, kError53, true},
        {kLoadAllSpl, kFirstReadFails, kNotOurs, true},
        {kLoadAllSpl, kAreaReadFails, kTooShort, false},
        {kLoadAllSpl, kEndsEarly, kTooShort, false},
        {kSaveSpl, kNoHandle, "ERROR: FILE CANNOT BE WRITTEN, SAMPLE NOT SAVED!", true},
        {kSaveSpl, kCreateRefused, "ERROR: FILE CANNOT BE WRITTEN, SAMPLE NOT SAVED!", true},
        {kSaveSpl, kWriteFails, "ERROR: DISK FULL, SAMPLE NOT SAVED!", true},
        {kSaveSpl, kDiskFull, "ERROR: DISK FULL, SAMPLE NOT SAVED!", true},
        {kSaveSpl, kCloseFails, "ERROR: DISK ERROR, SAMPLE NOT SAVED!", true},
        {kLoadTrac, kVanished, kError53, true},
        {kLoadTrac, kNoHandle, kError53, true},
        {kLoadTrac, kFirstReadFails, kNotOurs, true},
        {kLoadTrac, kEndsEarly, kNotOurs, true},
        {kLoadTrac, kCloseFails, kError53, false},
        {kSaveTrac, kNoHandle, "ERROR: FILE CANNOT BE WRITTEN, TRACK NOT SAVED!", true},
        {kSaveTrac, kCreateRefused, "ERROR: FILE CANNOT BE WRITTEN, TRACK NOT SAVED!", true},
        {kSaveTrac, kWriteFails, "ERROR: DISK FULL, TRACK NOT SAVED!", true},
        {kSaveTrac, kDiskFull, "ERROR: DISK FULL, TRACK NOT SAVED!", true},
        {kSaveTrac, kCloseFails, "ERROR: DISK ERROR, TRACK NOT SAVED!", true},
        {kLoadMod, kVanished, kError53, true},
        {kLoadMod, kNoHandle, kError53, true},
        // The signature is checked before anything is written.
        {kLoadMod, kFirstReadFails, kNotAModule, true, kDialog},
        {kLoadMod, kEndsEarly, kNotAModule, true, kDialog},
        {kLoadMod, kPatternReadFails, kTooShort, false},
        {kLoadMod, kCloseFails, kError53, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command.what) + ", " + c.fault.what);
        const Outcome out = RunUnderFault(c);
        EXPECT_EQ(out.status, c.status);
        if (c.song_kept) {
            EXPECT_TRUE(out.after == out.before) << "the song changed";
            EXPECT_EQ(out.panel_after, out.panel_before);
        } else {
            EXPECT_FALSE(out.after == out.before && out.panel_after == out.panel_before)
                << "the load took nothing";
        }
    }
}

// ---- Files and folders that go while the file selector shows them -----------------------------
// The list of a folder below the root: ".", ".." and then the rest, one row each.
std::string ClickRow(int row) {
    return Click(150, 72 + 6 * row);
}
const std::string kOk = Click(130, 146);
const std::string kParent = Click(197, 62);
const std::string kTypeOld = Click(128, 136) + "type OLD\nkey enter\nwait idle\n";

struct Vanishing {
    const char* what;
    std::string start_in;  // the program's current folder, below the scratch folder ("": itself)
    std::string until;     // the selector open, up to the instant something goes
    std::string gone;      // removed then, below the scratch folder
    std::string rest;      // from then on
    std::string status;
    bool loaded;                           // instrument 2 holds the sample file's record
    std::vector<std::string> files_after;  // below the scratch folder, beside the old file
};

TEST(FileFaults, AFileOrFolderGoneUnderTheSelectorIsReportedAndLosesNothing) {
    const std::string kOpenLoadSpl = ClickMenu(2, 2) + kDialogCancel;
    const std::string kOpenSaveSpl = ClickMenu(2, 3);
    const Vanishing cases[] = {
        {"the file clicked once, gone before OK",
         "",
         kOpenLoadSpl + ClickRow(3),
         "OLD.SPL",
         kOk,
         "VX-DOS: ERROR N\xF8 53 FOUND!",
         false,
         {}},
        {"a listed folder gone, then clicked: the list stays, the save goes beside",
         "",
         kOpenSaveSpl,
         "SUB",
         ClickRow(2) + kTypeOld + kOk,
         "VX-DOS: ERROR N\xF8 76 FOUND!",
         false,
         {"OLD.SPL"}},
        {"the current folder gone: the save is refused, nothing made",
         "SUB",
         kOpenSaveSpl,
         "SUB",
         kTypeOld + kOk,
         "ERROR: FILE CANNOT BE WRITTEN, SAMPLE NOT SAVED!",
         false,
         {}},
        {"the current folder gone, the list read again: empty, and '..' leads out",
         "SUB",
         Settle(),
         "SUB",
         kOpenLoadSpl + kParent + ClickRow(2) + ClickRow(2),
         "",
         true,
         {}},
    };
    for (const Vanishing& c : cases) {
        SCOPED_TRACE(c.what);
        host::testing::ScratchFolder folder;
        fs::create_directory(folder.file("SUB"));
        host::testing::WriteFile(folder.file("SUB/INSIDE.SPL"), SampleFile());
        host::testing::WriteFile(folder.file("OLD.SPL"), SampleFile());
        pc::PcConfig config = VoxarConfig();
        config.host_current_directory = folder.file(c.start_in);
        pc::Pc pc(config);
        std::vector<uint8_t> before, after;
        std::string status;
        const uint32_t record = kRecords;  // instrument 1's
        RunInProcess(pc, {{"wait idle\n" + ClickDevice(2) + ClickArrow(kInstrumentCount, kUp, 1) +
                               ClickArrow(kInstrument, kUp, 1) + c.until,
                           [&](pc::Pc& p) {
                               before = Memory(p, SongAddress(p) + record, 64);
                               fs::remove_all(folder.file(c.gone));
                           }},
                          {c.rest + Settle(), [&](pc::Pc& p) {
                               status = StatusLine(ScreenOf(p));
                               after = Memory(p, SongAddress(p) + record, 64);
                           }}});
        EXPECT_EQ(status, c.status);
        const std::string sample = SampleFile().substr(50, 64);
        if (c.loaded)
            EXPECT_EQ(std::string(after.begin(), after.end()), sample);
        else
            EXPECT_EQ(after, before) << "the instrument changed";
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            files.push_back(fs::relative(entry.path(), folder.path()).string());
        std::vector<std::string> expected = c.files_after;
        if (c.gone != "OLD.SPL") expected.push_back("OLD.SPL");
        if (c.gone != "SUB") expected.insert(expected.end(), {"SUB", "SUB/INSIDE.SPL"});
        std::sort(files.begin(), files.end());
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(files, expected) << "what is on the disk";
    }
}

// The name box takes eight letters: the ninth on are not typed, and the file gets the eight.
TEST(FileFaults, ANameTooLongIsCutToTheEightTheNameBoxTakes) {
    host::testing::ScratchFolder folder;
    pc::PcConfig config = VoxarConfig();
    config.host_current_directory = folder.path().string();
    pc::Pc pc(config);
    std::string status;
    RunInProcess(pc, {{"wait idle\n" + ClickDevice(2) + ClickArrow(kInstrumentCount, kUp, 1) +
                           ClickArrow(kInstrument, kUp, 1) + ClickMenu(2, 3) +
                           InSelector("ABCDEFGHIJKLMNOP") + Settle(),
                       [&](pc::Pc& p) { status = StatusLine(ScreenOf(p)); }}});
    EXPECT_EQ(status, "");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"ABCDEFGH.SPL"});
}

}  // namespace
}  // namespace voxar::shell::testing

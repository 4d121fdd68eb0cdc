// LOAD SPL (answered CANCEL), SAVE SPL, LOAD TRAC and SAVE TRAC as a user works them: the menu,
// the file selector, the files on a real disk, the STATUS line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/test_files.h"
#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLoadTrac = ClickMenu(1, 4);
const std::string kSaveTrac = ClickMenu(2, 0);
const std::string kLoadSpl = ClickMenu(2, 2);
const std::string kSaveSpl = ClickMenu(2, 3);
const std::string kDialogCancel = Click(190, 129);
const std::string kOldFile = "the previous file, which no failed save may touch";
// Offset from the song's address to the 64-byte instrument records. Record k, counted from 1,
// begins at 276 + 64 * (k - 1), so record 3 is at 404.
constexpr uint32_t kRecords = 276;

// Copies the bytes out, so that a value taken in mid-run can be compared after the machine has
// gone on.
std::vector<uint8_t> Memory(pc::Pc& pc, uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = pc.memory().read8(address + i);
    return bytes;
}

// A scratch folder that serves the program as its current directory, so what the program saves can
// be read back from the host. The tests declare it before the Pc, which keeps the folder alive as
// long as the machine that uses it.
struct Disk {
    pc::PcConfig config(pc::DosFileFaults faults = {}) const {
        pc::PcConfig c = VoxarConfig();
        c.host_current_directory = folder.path().string();
        c.file_faults = std::move(faults);
        return c;
    }
    std::string read(const std::string& name) const {
        return host::testing::ReadFile(folder.file(name)).value_or("<missing>");
    }
    host::testing::ScratchFolder folder;
};

// Records 1..8 named "INSTRUMENT k" with sound parameters of their own.
void FillRecords(pc::Pc& pc) {
    const uint32_t song = SongAddress(pc);
    for (uint32_t k = 1; k <= 8; ++k) {
        const std::string name = "INSTRUMENT " + std::to_string(k);
        // Name first, zeros up to byte 19, then k * 16 + i: byte 20 is 68 in record 3 and 84 in
        // record 4. The same position differs from record to record, so a copy of the wrong record
        // shows. The largest value, 191, fits a byte.
        for (uint32_t i = 0; i < 64; ++i)
            pc.memory().write8(song + kRecords + 64 * (k - 1) + i,
                               static_cast<uint8_t>(i < name.size() ? name[i]
                                                    : i < 20        ? 0
                                                                    : k * 16 + i));
    }
}

// The first part raises the instrument number to 3 and fills the records; the second saves 3, goes
// four up to 7 and loads the file there.
TEST(SampleCommands, InstrumentThreeSavedAndLoadedIntoSeven) {
    Disk disk;
    pc::Pc pc(disk.config());
    std::vector<uint8_t> three, records;
    std::string name_line;
    RunInProcess(pc, {{"wait idle\n" + ClickDevice(2) + ClickArrow(kInstrumentCount, kUp, 8) +
                           ClickArrow(kInstrument, kUp, 3),
                       [&](pc::Pc& p) {
                           FillRecords(p);
                           three = Memory(p, SongAddress(p) + kRecords + 2 * 64, 64);
                       }},
                      {kSaveSpl + InSelector("THREE") + ClickArrow(kInstrument, kUp, 4) + kLoadSpl +
                           kDialogCancel + InSelector("THREE") + Settle(),
                       [&](pc::Pc& p) {
                           records = Memory(p, SongAddress(p) + kRecords, 8 * 64);
                           name_line = NameLine(ScreenOf(p));
                       }}});
    const std::string saved = disk.read("THREE.SPL");
    // Expected layout: 4 letters, 45 spaces and the 0x1A byte make a 50-byte head, then come the
    // 64-byte record and an 11-character closing mark, 125 bytes in all.
    EXPECT_EQ(saved, "VSPL" + std::string(45, ' ') + "\x1A" +
                         std::string(three.begin(), three.end()) + "[ZEPHYRINE]");
    EXPECT_EQ(std::vector<uint8_t>(records.begin() + 6 * 64, records.begin() + 7 * 64), three);
    // "INSTRUMENT " is 11 characters long, so byte 11 holds the digit. Records 6 and 8 must keep
    // theirs when 7 is replaced between them.
    EXPECT_EQ(records[5 * 64 + 11], '6');
    EXPECT_EQ(records[7 * 64 + 11], '8');
    EXPECT_EQ(name_line, "INSTRUMENT 3") << "instrument 7 now carries the name of 3";
}

// Track 0 of pattern 0 (no track marked since the song began) saved from a three-track song and
// loaded into a five-track one.
TEST(TrackCommands, TrackZeroSavedAndLoadedIntoAnotherSong) {
    Disk disk;
    pc::Pc pc(disk.config());
    std::vector<uint8_t> saved_track, loaded;
    RunInProcess(
        pc, {{"wait idle\n" + ClickArrow(kVoices, kUp, 2) + ClickDevice(2),
              [&](pc::Pc& p) {
                  const uint32_t patterns = SongAddress(p) + kSongAreaSize;
                  // Row r of track 0 begins with 60 * r + 1 modulo 256, which differs for all 64
                  // rows, so a swapped or shifted row shows.
                  for (uint32_t i = 0; i < 3 * 256; ++i)
                      p.memory().write8(patterns + i, static_cast<uint8_t>(i * 5 + 1));
                  // A row of three tracks takes 3 * 4 = 12 bytes, and track 0 is the first four of
                  // them.
                  for (uint32_t r = 0; r < 64; ++r)
                      for (uint32_t b = 0; b < 4; ++b)
                          saved_track.push_back(p.memory().read8(patterns + r * 12 + b));
              }},
             {kSaveTrac + InSelector("DRUMS") + ClickDevice(2) + ClickArrow(kVoices, kUp, 2) +
                  ClickDevice(2) + kLoadTrac + InSelector("DRUMS") + Settle(),
              [&](pc::Pc& p) { loaded = Memory(p, SongAddress(p) + kSongAreaSize, 5 * 256); }}});
    EXPECT_EQ(disk.read("DRUMS.TRK"), "VOXR" + std::string(45, ' ') + "\x1A" +
                                          std::string(saved_track.begin(), saved_track.end()) +
                                          "[ZEPHYRINE]");
    // Rows are now 5 * 4 = 20 bytes wide: row 1 goes from bytes 4 to 7 of the saved track to bytes
    // 20 to 23. The zeros demand that tracks 1 to 4 stay empty.
    std::vector<uint8_t> expected(5 * 256, 0);
    for (uint32_t r = 0; r < 64; ++r)
        std::copy_n(saved_track.begin() + r * 4, 4, expected.begin() + r * 20);
    EXPECT_EQ(loaded, expected);
}

// Saves that fail through the menu: the old file kept, the STATUS line in the save's words.
TEST(SampleAndTrackCommands, AFailedSaveKeepsTheOldFileAndSaysSo) {
    struct Case {
        const char* what;
        std::string menu, typed, file;
        bool read_only;
        std::string status;
    };
    const Case cases[] = {
        {"sample, disk full", kSaveSpl, "OLD", "OLD.SPL", false,
         "ERROR: DISK FULL, SAMPLE NOT SAVED!"},
        {"track, disk full", kSaveTrac, "OLD", "OLD.TRK", false,
         "ERROR: DISK FULL, TRACK NOT SAVED!"},
        {"sample, read-only", kSaveSpl, "OLD", "OLD.SPL", true,
         "ERROR: FILE CANNOT BE WRITTEN, SAMPLE NOT SAVED!"},
        {"track, read-only", kSaveTrac, "OLD", "OLD.TRK", true,
         "ERROR: FILE CANNOT BE WRITTEN, TRACK NOT SAVED!"},
    };
    for (const Case& c : cases) {
        Disk disk;
        host::testing::WriteFile(disk.folder.file(c.file), kOldFile);
        // The mode changes only after the old file is written, since 0444 takes the write
        // permission away.
        if (c.read_only) fs::permissions(disk.folder.file(c.file), fs::perms(0444));
        pc::DosFileFaults faults;
        // Each case meets one kind of failure, so its status line can be laid to that cause.
        if (!c.read_only) faults.disk_full_after = 60;
        pc::Pc pc(disk.config(faults));
        std::string status;
        RunInProcess(
            pc, {{"wait idle\n" + ClickDevice(2) + ClickArrow(kInstrumentCount, kUp, 1) +
                      ClickArrow(kInstrument, kUp, 1) + c.menu + InSelector(c.typed) + Settle(),
                  [&](pc::Pc& p) { status = StatusLine(ScreenOf(p)); }}});
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(disk.read(c.file), kOldFile) << c.what;
    }
}

}  // namespace
}  // namespace voxar::shell::testing

// The module import on small modules the tests write: what the header gives the song, the cell
// and effect conversion, the signatures, the limits, refusals that change nothing and a module
// cut short. The real modules go through the whole program in the main-screen tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/module_import.h"
#include "files/period_table.h"
#include "files_fixture.h"
#include "machine/flat_memory.h"

namespace voxar::files::testing {
namespace {

constexpr const char* kNotAModuleText = "ERROR: NOT A STANDART 31 INSTRUMENTS AMIGA MODULE!";

class ModuleImportTest : public FilesFixture {
  protected:
    ModuleImport import(const Module& module, size_t sample_bytes = 0) {
        write("TUNE.MOD", module.bytes(sample_bytes));
        return ImportModule(pc_, state_, "TUNE.MOD");
    }
    song::Cell cell(uint32_t p, uint32_t r, uint32_t t) {
        return song::ReadCell(pc_, state_, p, r, t);
    }
};

// The example of a four-track module: M.K., length 3, order 0, 2, 1, three patterns.
TEST_F(ModuleImportTest, AFourTrackModuleBecomesASong) {
    Module m;
    m.length = 3;
    m.order[0] = 0, m.order[1] = 2, m.order[2] = 1;
    m.put(2, 63, 3, ModuleCell(1, 428, 0, 0));  // the last cell of the last pattern
    m.put(1, 5, 2, ModuleCell(2, 214, 0, 0));
    state_.FmVoices = 9;
    state_.TimerDivisor = 0x1234;
    state_.CurrentInstrument = 5;
    ASSERT_EQ(import(m, 5000), ModuleImport::kImported);
    EXPECT_EQ(state_.TrackCount, 4);
    EXPECT_EQ(state_.PatternCount, 3);
    EXPECT_EQ(state_.SongLength, 3);
    EXPECT_EQ(state_.MaxPatterns, 64);
    EXPECT_EQ(state_.RestartPosition, 0);
    EXPECT_EQ(state_.OutputDevice, 2);
    EXPECT_EQ(state_.FmVoices, 4);
    EXPECT_EQ(state_.TimerDivisor, 0x428F);
    EXPECT_EQ(state_.CurrentInstrument, 0);
    EXPECT_EQ(state_.CurrentPosition, 0);
    EXPECT_EQ(state_.InstrumentCount, 31) << "so that a save keeps the 31 names";
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(memory(kSong + 20, 4), (std::vector<uint8_t>{0, 2, 1, 0}));
    const std::vector<uint8_t> title = memory(kSong, 20);
    EXPECT_EQ(std::string(title.begin(), title.begin() + 11), "TEST MODULE");
    EXPECT_EQ(title[11], 0);
    // Each name's 20 bytes go to its record; the rest of the sample header is not copied.
    for (uint32_t k : {0u, 9u, 30u}) {
        const std::vector<uint8_t> record = memory(kSong + 276 + 64 * k, 64);
        const std::string name = "SAMPLE " + std::to_string(k + 1);
        EXPECT_EQ(std::string(record.begin(), record.begin() + static_cast<long>(name.size())),
                  name);
        EXPECT_EQ(record[20], 0) << k;
    }
    EXPECT_EQ(memory(kSong + 276 + 64 * 31, 64), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(cell(2, 63, 3), (song::Cell{0x21, 1, 0, 0}));
    EXPECT_EQ(cell(1, 5, 2), (song::Cell{0x31, 2, 0, 0}));
    // Nothing past the three patterns: the sample data was not read.
    EXPECT_EQ(memory(kPatterns + 3 * 1024, 1024), std::vector<uint8_t>(1024, 0));
}

struct CellCase {
    const char* what;
    uint8_t sample;
    uint16_t period;
    uint8_t effect, parameter;
    song::Cell expected;
};

// Each case in a row of its own of a one-pattern module.
TEST_F(ModuleImportTest, CellsAndEffectsAreConverted) {
    const CellCase cases[] = {
        {"428 with C40: C of octave 2, no attenuation", 1, 428, 0xC, 0x40, {0x21, 1, 5, 0}},
        {"C20", 1, 428, 0xC, 0x20, {0x21, 1, 5, 7}},
        {"C3F", 1, 428, 0xC, 0x3F, {0x21, 1, 5, 0}},
        {"C01", 1, 428, 0xC, 0x01, {0x21, 1, 5, 15}},
        {"C00 stops the instrument", 1, 428, 0xC, 0x00, {0x21, 1, 0xF, 2}},
        {"period 0 with sample 3: an instrument change", 3, 0, 0, 0, {0, 3, 0, 0}},
        {"907: C of finetune -8", 0, 907, 0, 0, {0x11, 0, 0, 0}},
        {"856 first found in finetune 0", 0, 856, 0, 0, {0x11, 0, 0, 0}},
        {"453: B of octave 1", 0, 453, 0, 0, {0x1C, 0, 0, 0}},
        {"113: B of octave 3 in finetune 0", 0, 113, 0, 0, {0x3C, 0, 0, 0}},
        {"107: octave 4", 0, 107, 0, 0, {0x41, 0, 0, 0}},
        {"56: the last of finetune 0", 0, 56, 0, 0, {0x4C, 0, 0, 0}},
        {"unknown period", 0, 1000, 0, 0, {0, 0, 0, 0}},
        {"unknown period 455", 0, 455, 0, 0, {0, 0, 0, 0}},
        {"sample 17 (high nibble in b0)", 17, 0, 0, 0, {0, 17, 0, 0}},
        {"sample 31", 31, 0, 0, 0, {0, 31, 0, 0}},
        {"arpeggio unchanged", 0, 0, 0x0, 0x37, {0, 0, 0, 0x37}},
        {"125 to 328", 0, 0, 0x1, 0x25, {0, 0, 3, 0x28}},
        {"120 wraps to 300", 0, 0, 0x1, 0x20, {0, 0, 3, 0x00}},
        {"1FF keeps its low six bits", 0, 0, 0x1, 0xFF, {0, 0, 3, 0xF8}},
        {"205 to 428", 0, 0, 0x2, 0x05, {0, 0, 4, 0x28}},
        {"3xx dropped", 0, 0, 0x3, 0x12, {0, 0, 0, 0}},
        {"4xx dropped", 0, 0, 0x4, 0x12, {0, 0, 0, 0}},
        {"7xx dropped", 0, 0, 0x7, 0x12, {0, 0, 0, 0}},
        {"Axx dropped", 0, 0, 0xA, 0x12, {0, 0, 0, 0}},
        {"Bxx: next pattern", 0, 0, 0xB, 0x05, {0, 0, 0xF, 1}},
        {"Dxx: next pattern", 0, 0, 0xD, 0x10, {0, 0, 0xF, 1}},
        {"E05: filter", 0, 0, 0xE, 0x05, {0, 0, 0xE, 1}},
        {"E13: slide up 3", 0, 0, 0xE, 0x13, {0, 0, 3, 3}},
        {"E2F: slide down F", 0, 0, 0xE, 0x2F, {0, 0, 4, 0xF}},
        {"E94: retrigger 4", 0, 0, 0xE, 0x94, {0, 0, 0xA, 4}},
        {"EC2: stop the instrument", 0, 0, 0xE, 0xC2, {0, 0, 0xF, 2}},
        {"E37 dropped", 0, 0, 0xE, 0x37, {0, 0, 0, 0}},
        {"E61 dropped", 0, 0, 0xE, 0x61, {0, 0, 0, 0}},
        {"EA1 dropped", 0, 0, 0xE, 0xA1, {0, 0, 0, 0}},
        {"EB1 dropped", 0, 0, 0xE, 0xB1, {0, 0, 0, 0}},
        {"ED1 dropped", 0, 0, 0xE, 0xD1, {0, 0, 0, 0}},
        {"EF1 dropped", 0, 0, 0xE, 0xF1, {0, 0, 0, 0}},
        {"F06: 8.4 to B08", 0, 0, 0xF, 0x06, {0, 0, 0xB, 0x08}},
        {"F1F: 43.4 to B2B", 0, 0, 0xF, 0x1F, {0, 0, 0xB, 0x2B}},
        {"F02: 2.8 to B03", 0, 0, 0xF, 0x02, {0, 0, 0xB, 0x03}},
        {"F00", 0, 0, 0xF, 0x00, {0, 0, 0xB, 0x00}},
        {"F20: a tempo, dropped", 0, 0, 0xF, 0x20, {0, 0, 0, 0}},
        {"F7D dropped", 0, 0, 0xF, 0x7D, {0, 0, 0, 0}},
    };
    static_assert(std::size(cases) <= 64);
    Module m;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CellCase& c = cases[i];
        m.put(0, static_cast<uint32_t>(i), 1,
              ModuleCell(c.sample, c.period, c.effect, c.parameter));
    }
    ASSERT_EQ(import(m), ModuleImport::kImported);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cell(0, static_cast<uint32_t>(i), 1), cases[i].expected) << cases[i].what;
}

// The signature gives the track count; anything else is no module and changes nothing.
TEST_F(ModuleImportTest, TheSignatureGivesTheTrackCount) {
    struct Case {
        const char* signature;
        uint32_t tracks;  // 0: refused
    };
    const Case cases[] = {
        {"M.K.", 4},
        {"8CHN", 8},
        {"12CH", 12},
        {"FLT8", 8},
        {"M!K!", 0},
        {"2CHN", 2},
        {"6CHN", 6},
        {"32CH", 32},
        {"FLT4", 4},
        {" 6CH", 6},
        {"1CHN", 1},
        {"9 CH", 9},
        // More than the song model's 32 tracks, no digits, and no tracks at all are refused.
        {"33CH", 0},
        {"99CH", 0},
        {"xxCH", 0},
        {"0CHN", 0},
        {"FLT ", 0},
        {"\0\0\0\0", 0},
    };
    for (const Case& c : cases) {
        state::AppState before = state_;
        Module m;
        m.signature = std::string(c.signature, 4);
        m.tracks = c.tracks ? c.tracks : 4;
        m.length = 2;
        m.restart = 1;
        m.order[1] = 1;
        m.put(1, 0, m.tracks - 1, ModuleCell(1, 428, 0, 0));
        const ModuleImport result = import(m);
        if (c.tracks == 0) {
            EXPECT_EQ(result, ModuleImport::kNotAModule) << c.signature;
            EXPECT_EQ(state_.StatusMessage, kNotAModuleText) << c.signature;
            EXPECT_EQ(state_.OutputDevice, 0) << c.signature;
            EXPECT_EQ(state_.TrackCount, before.TrackCount) << c.signature;
            EXPECT_EQ(state_.SongLength, before.SongLength) << c.signature;
            EXPECT_EQ(state_.InstrumentCount, before.InstrumentCount) << c.signature;
            EXPECT_EQ(memory(kSong, 16660 + 2048), std::vector<uint8_t>(16660 + 2048, 0))
                << c.signature << ": nothing written to the song";
        } else {
            EXPECT_EQ(result, ModuleImport::kImported) << c.signature;
            EXPECT_EQ(state_.TrackCount, static_cast<int16_t>(c.tracks)) << c.signature;
            EXPECT_EQ(state_.FmVoices, static_cast<int16_t>(c.tracks)) << c.signature;
            EXPECT_EQ(state_.PatternCount, 2) << c.signature;
            EXPECT_EQ(cell(1, 0, c.tracks - 1), (song::Cell{0x21, 1, 0, 0})) << c.signature;
            // Ready for the next case: no song.
            song::ClearSong(pc_, state_);
            state_ = before;
        }
        state_.StatusMessage.clear();
    }
}

// 64 KB of pattern data at most: 64 patterns of 4 tracks, 32 of 8; entries past the limit are
// lowered to its last pattern; the patterns past it stay in the file.
TEST_F(ModuleImportTest, OrderEntriesPastTheLimitAreLowered) {
    struct Case {
        uint32_t tracks;
        const char* signature;
        uint8_t entry;
        uint8_t stored;
        int16_t max_patterns;
    };
    const Case cases[] = {{4, "M.K.", 70, 63, 64},
                          {8, "8CHN", 40, 31, 32},
                          {1, "1CHN", 255, 255, 256},
                          {4, "M.K.", 63, 63, 64}};
    for (const Case& c : cases) {
        const state::AppState before = state_;
        Module m;
        m.signature = c.signature;
        m.tracks = c.tracks;
        m.order[0] = 5;
        m.order[127] = c.entry;  // the last entry counts too, past the song's length
        for (uint32_t p = 0; p <= c.entry; ++p)
            m.put(p, 7, 0, ModuleCell(0, 428, 0, static_cast<uint8_t>(p)));
        ASSERT_EQ(import(m), ModuleImport::kImported);
        EXPECT_EQ(state_.MaxPatterns, c.max_patterns) << c.tracks;
        EXPECT_EQ(memory(kSong + 20 + 127, 1)[0], c.stored) << c.tracks;
        EXPECT_EQ(memory(kSong + 20, 1)[0], 5) << c.tracks;
        EXPECT_EQ(state_.PatternCount, c.stored + 1) << c.tracks;
        EXPECT_EQ(cell(c.stored, 7, 0), (song::Cell{0x21, 0, 0, c.stored})) << c.tracks;
        song::ClearSong(pc_, state_);
        state_ = before;
    }
}

// The smallest memory the program runs with (80 KB) holds fewer patterns than the import's own
// limit: the limit is the block's.
TEST_F(ModuleImportTest, TheLimitIsCappedByTheBlock) {
    state_.Memory.ExtendedBlockSize = 80;  // (81920 - 16660) / 256 = 254 patterns of 1 track
    Module m;
    m.signature = "1CHN";
    m.tracks = 1;
    m.order[0] = 255;
    for (uint32_t p = 0; p < 256; ++p)
        m.put(p, 0, 0, ModuleCell(0, 428, 0, static_cast<uint8_t>(p)));
    ASSERT_EQ(import(m), ModuleImport::kImported);
    EXPECT_EQ(state_.MaxPatterns, 254);
    EXPECT_EQ(state_.PatternCount, 254);
    EXPECT_EQ(memory(kSong + 20, 1)[0], 253);
    EXPECT_EQ(cell(253, 0, 0), (song::Cell{0x21, 0, 0, 253}));
    // Nothing was written past the block.
    const uint32_t block_end = kSong + 80 * 1024;
    EXPECT_EQ(memory(block_end, 1024), std::vector<uint8_t>(1024, 0));
}

// The length byte clamped to 1..128, then a restart past the end plays from 0.
TEST_F(ModuleImportTest, LengthAndRestartAreKeptWithinTheSong) {
    struct Case {
        uint8_t length, restart;
        int16_t song_length, restart_position;
    };
    const Case cases[] = {{20, 127, 20, 0},     {20, 19, 20, 19}, {20, 20, 20, 0},
                          {0, 0, 1, 0},         {0, 3, 1, 0},     {200, 120, 128, 120},
                          {128, 127, 128, 127}, {129, 0, 128, 0}};
    for (const Case& c : cases) {
        const state::AppState before = state_;
        Module m;
        m.length = c.length;
        m.restart = c.restart;
        m.put(0, 0, 0, {});
        ASSERT_EQ(import(m), ModuleImport::kImported);
        EXPECT_EQ(state_.SongLength, c.song_length) << int{c.length} << " " << int{c.restart};
        EXPECT_EQ(state_.RestartPosition, c.restart_position)
            << int{c.length} << " " << int{c.restart};
        song::ClearSong(pc_, state_);
        state_ = before;
    }
}

// A module that ends before its patterns do: zeros where the file has nothing, never its last
// byte repeated, and the STATUS line says so.
TEST_F(ModuleImportTest, AModuleCutShortImportsZeros) {
    Module m;
    m.order[0] = 1;
    for (uint32_t r = 0; r < 64; ++r)
        for (uint32_t t = 0; t < 4; ++t)
            m.put(0, r, t, ModuleCell(0x1F, 428, 0x1, 0x25));
    m.put(1, 0, 0, ModuleCell(0x1F, 428, 0x1, 0x25));
    // Cut after the first pattern and two bytes of the second one's first cell.
    write("CUT.MOD", m.bytes().substr(0, 1084 + 1024 + 2));
    ASSERT_EQ(ImportModule(pc_, state_, "CUT.MOD"), ModuleImport::kImported);
    EXPECT_EQ(state_.StatusMessage, "WARNING: FILE TOO SHORT, MISSING BYTES READ AS 0!");
    EXPECT_EQ(state_.PatternCount, 2);
    EXPECT_EQ(cell(0, 63, 3), (song::Cell{0x21, 0x1F, 3, 0x28}));
    // The cut cell has its period and the upper sample bits; its third and fourth bytes are 0.
    EXPECT_EQ(cell(1, 0, 0), (song::Cell{0x21, 0x10, 0, 0}));
    EXPECT_EQ(memory(kPatterns + 1024 + 4, 1020), std::vector<uint8_t>(1020, 0));

    // Only the header: every pattern is empty.
    song::ClearSong(pc_, state_);
    state_.OutputDevice = 0;
    state_.StatusMessage.clear();
    write("HEAD.MOD", m.bytes().substr(0, 1084));
    ASSERT_EQ(ImportModule(pc_, state_, "HEAD.MOD"), ModuleImport::kImported);
    EXPECT_EQ(state_.StatusMessage, "WARNING: FILE TOO SHORT, MISSING BYTES READ AS 0!");
    EXPECT_EQ(memory(kPatterns, 2048), std::vector<uint8_t>(2048, 0));
}

// A missing file, and one that ends inside its header, change nothing; a read-only module
// imports (the import opens for reading only).
TEST_F(ModuleImportTest, RefusedFilesChangeNothingAndReadOnlyModulesImport) {
    EXPECT_EQ(ImportModule(pc_, state_, "NONE.MOD"), ModuleImport::kNotOpened);
    EXPECT_EQ(state_.StatusMessage, "VX-DOS: ERROR N\xF8 53 FOUND!");
    EXPECT_FALSE(std::filesystem::exists(file("NONE.MOD")));
    state_.StatusMessage.clear();

    Module m;
    write("HALF.MOD", m.bytes().substr(0, 1000));
    EXPECT_EQ(ImportModule(pc_, state_, "HALF.MOD"), ModuleImport::kNotAModule);
    EXPECT_EQ(state_.StatusMessage, kNotAModuleText);
    EXPECT_EQ(state_.OutputDevice, 0);
    EXPECT_EQ(memory(kSong, 16660), std::vector<uint8_t>(16660, 0));
    state_.StatusMessage.clear();

    m.put(0, 0, 0, ModuleCell(2, 428, 0, 0));
    write("LOCKED.MOD", m.bytes());
    std::filesystem::permissions(file("LOCKED.MOD"), std::filesystem::perms(0444));
    EXPECT_EQ(ImportModule(pc_, state_, "LOCKED.MOD"), ModuleImport::kImported);
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(cell(0, 0, 0), (song::Cell{0x21, 2, 0, 0}));
}

// The table in the program against the published numbers, where the reference folder is here.
TEST(PeriodTable, HoldsThePublishedPeriodsAndTheDerivedFourthOctave) {
    std::ifstream in(VOXAR_SHARED_DIR "/data/protracker-periods.tsv");
    if (!in)
        GTEST_SKIP() << "no reference folder at " VOXAR_SHARED_DIR ": the table is not compared";
    std::string line;
    int finetune = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string label;
        words >> label;
        for (int i = 0; i < 36; ++i) {
            int period = 0;
            words >> period;
            EXPECT_EQ(PeriodTable[finetune][i], period) << label << " " << i;
            if (i >= 24) {
                EXPECT_EQ(PeriodTable[finetune][i + 12], period / 2) << label << " " << i;
            }
        }
        ++finetune;
    }
    EXPECT_EQ(finetune, 16);
}

}  // namespace
}  // namespace voxar::files::testing

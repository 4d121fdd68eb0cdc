// ListDirectory on the emulated DOS over a host folder: which entries each search attribute
// takes, the 11-byte records, the count limits, and a list longer than one segment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "toolkit_test_support.h"
#include "ui/list_directory.h"

namespace voxar::ui {
namespace {

constexpr uint16_t kListSegment = state::segments::kBackBuffer;
constexpr uint8_t kUntouched = 0xAA;

class ListDirectoryTest : public ::testing::Test {
  protected:
    ListDirectoryTest() : pc_(Config(folder_)) {
        pc_.dos().files().select_drive('D' - 'A');
        MarkBuffer();
    }

    // Marks the whole list buffer, so that every byte written shows.
    void MarkBuffer() {
        for (uint32_t i = 0; i < 0x11000; ++i)
            pc_.memory().write8(pc::Memory::linear(kListSegment, 0) + i, kUntouched);
    }

    static pc::PcConfig Config(const testing::TemporaryFolder& folder) {
        pc::PcConfig config;
        config.drives['D'] = folder.path().string();
        return config;
    }

    void Touch(const std::string& name) const { folder_.write(name, "x"); }

    uint16_t List(const std::string& mask, uint16_t attribute, uint16_t most) {
        uint16_t count = most;
        ListDirectory(pc_, mask, attribute, kListSegment, 0, count);
        return count;
    }

    // Record index as text, read at its linear place in the buffer.
    std::string Record(uint32_t index) const {
        std::string record;
        for (uint32_t i = 0; i < kListEntrySize; ++i)
            record.push_back(static_cast<char>(pc_.memory().read8(
                pc::Memory::linear(kListSegment, 0) + kListEntrySize * index + i)));
        return record;
    }

    std::vector<std::string> Records(uint16_t count) const {
        std::vector<std::string> records;
        for (uint16_t i = 0; i < count; ++i)
            records.push_back(Record(i));
        return records;
    }

    uint8_t ByteAt(uint32_t offset) const {
        return pc_.memory().read8(pc::Memory::linear(kListSegment, 0) + offset);
    }

    testing::TemporaryFolder folder_;
    pc::Pc pc_;
};

TEST_F(ListDirectoryTest, EachAttributeTakesItsEntries) {
    for (const char* name : {"SONG.VXR", "README", "A.B", "RO.VXR", "NOTE.TXT"})
        Touch(name);
    std::filesystem::permissions(folder_.path() / "RO.VXR", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(folder_.path() / "SUB");
    std::filesystem::create_directory(folder_.path() / ".hidden");  // attribute 12h

    struct Case {
        const char* mask;
        uint16_t attribute;
        std::vector<std::string> records;
    };
    const std::vector<Case> cases = {
        // Directories only when their attribute is exactly 10h: not the hidden one, no files.
        {"*.*", kListDirectories, {"SUB        "}},
        // Every file DOS returns for 20h, the read-only one (21h) too; no directory.
        {"*.*",
         kListFiles,
         {"A       B  ", "NOTE    TXT", "README     ", "RO      VXR", "SONG    VXR"}},
        {"*.VXR", kListFiles, {"RO      VXR", "SONG    VXR"}},
        {"*.XYZ", kListFiles, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + std::to_string(c.attribute));
        MarkBuffer();
        const uint16_t count = List(c.mask, c.attribute, kMaxListEntries);
        EXPECT_EQ(Records(count), c.records);
        EXPECT_EQ(ByteAt(kListEntrySize * count), kUntouched) << "nothing past the last record";
    }
}

TEST_F(ListDirectoryTest, ASubdirectoryBeginsWithItsDotEntries) {
    std::filesystem::create_directories(folder_.path() / "SUB" / "INNER");
    ASSERT_EQ(pc_.dos().files().change_directory("SUB"), 0);
    const uint16_t count = List("*.*", kListDirectories, kMaxListEntries);
    // "." keeps nothing before its dot and nothing after it; ".." keeps the second dot.
    EXPECT_EQ(Records(count),
              (std::vector<std::string>{"           ", "        .  ", "INNER      "}));
}

TEST_F(ListDirectoryTest, StoresNoMoreThanItIsAsked) {
    for (const char* name : {"A.VXR", "B.VXR", "C.VXR"})
        Touch(name);
    struct Case {
        uint16_t most;
        uint16_t stored;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {2, 2}, {3, 3}, {9, 3}}) {
        SCOPED_TRACE(c.most);
        MarkBuffer();
        EXPECT_EQ(List("*.VXR", kListFiles, c.most), c.stored);
        EXPECT_EQ(ByteAt(kListEntrySize * c.stored), kUntouched);
    }
}

TEST_F(ListDirectoryTest, ALongListRunsOnPastTheSegmentWithoutWrapping) {
    // 5960 files: 5958 records need 65538 bytes, more than one segment holds.
    constexpr int kFiles = 5960;
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.VXR", i);
        std::ofstream(folder_.path() / name);
    }
    EXPECT_EQ(List("*.VXR", kListFiles, 60000), kMaxListEntries) << "at most 5958 entries";
    EXPECT_EQ(Record(0), "F00000  VXR") << "the first record is not overwritten";
    EXPECT_EQ(Record(5956), "F05956  VXR");
    EXPECT_EQ(Record(5957), "F05957  VXR") << "the last record lies at 65527..65537";
    EXPECT_EQ(ByteAt(65538), kUntouched);

    // Started further into the buffer, the records still follow one another linearly.
    uint16_t count = 3;
    ListDirectory(pc_, "*.VXR", kListFiles, kListSegment, 0xFFF0, count);
    for (uint32_t i = 0; i < 3; ++i) {
        std::string record;
        for (uint32_t b = 0; b < kListEntrySize; ++b)
            record.push_back(static_cast<char>(pc_.memory().read8(
                pc::Memory::linear(kListSegment, 0) + 0xFFF0 + kListEntrySize * i + b)));
        EXPECT_EQ(record, "F0000" + std::to_string(i) + "  VXR");
    }
}

TEST(ListEntryAt, AdvancesTheSegmentWithTheList) {
    struct Case {
        uint16_t segment, offset;
        uint32_t index;
        ListEntryAddress expected;
    };
    for (const Case& c : std::vector<Case>{{0x3200, 0, 0, {0x3200, 0}},
                                           {0x3200, 0, 1, {0x3200, 11}},
                                           {0x3200, 0, 2, {0x3201, 6}},
                                           {0x3200, 0, 5957, {0x41FF, 7}},
                                           {0x3200, 0, 5958, {0x4200, 2}},
                                           {0x3200, 0xFFF0, 2, {0x4200, 6}}}) {
        const ListEntryAddress at = ListEntryAt(c.segment, c.offset, c.index);
        EXPECT_EQ(at.segment, c.expected.segment) << c.index;
        EXPECT_EQ(at.offset, c.expected.offset) << c.index;
    }
}

}  // namespace
}  // namespace voxar::ui

// The five DOS file routines over a host folder mapped as drive D:.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/far_memory.h"
#include "toolkit_test_support.h"
#include "ui/dos_file.h"

namespace voxar::ui {
namespace {

constexpr uint16_t kBuffer = state::segments::kBackBuffer;

class DosFileTest : public ::testing::Test {
  protected:
    // The error report goes into state_ here, so a failing routine leaves its message in
    // StatusMessage; a state without it gets no message, as the last test shows.
    DosFileTest() : pc_(Config(folder_)) { testing::InstallErrorReport(state_); }

    static pc::PcConfig Config(const testing::TemporaryFolder& folder) {
        pc::PcConfig config;
        config.drives['D'] = folder.path().string();
        return config;
    }

    uint16_t Open(const std::string& name) {
        // The odd start value shows that FileOpen itself stored the result: a failure test that
        // finds kNoFileHandle knows it was written by the call.
        uint16_t handle = 1234;
        FileOpen(pc_, state_, name, handle);
        return handle;
    }

    std::string Memory(uint16_t offset, uint16_t count) const {
        std::string s;
        for (uint16_t i = 0; i < count; ++i)
            s.push_back(static_cast<char>(pc_.memory().read8(kBuffer, offset + i)));
        return s;
    }
    void Fill(uint16_t offset, uint16_t count, char c) {
        for (uint16_t i = 0; i < count; ++i)
            pc_.memory().write8(kBuffer, offset + i, static_cast<uint8_t>(c));
    }

    // folder_ must stay declared before pc_: members are built in declaration order, and pc_ takes
    // its drive D: path from folder_. On the way out the folder also outlives the machine that has
    // files open in it.
    testing::TemporaryFolder folder_;
    pc::Pc pc_;
    state::AppState state_;
};

TEST_F(DosFileTest, OpenCreatesAMissingFileEmpty) {
    folder_.write("SIXTY.BIN", std::string(60, 's'));
    const uint16_t existing = Open("D:\\SIXTY.BIN");
    ASSERT_NE(existing, kNoFileHandle);
    // A shorter name after a longer one: the name reaches DOS with its own terminator.
    uint16_t created = Open("D:\\NEW");
    ASSERT_NE(created, kNoFileHandle);
    EXPECT_NE(created, existing);

    // The marker bytes would be overwritten if reading the empty file stored anything.
    Fill(0, 16, '#');
    uint16_t count = 16;
    FileRead(pc_, state_, created, kBuffer, 0, count);
    EXPECT_EQ(count, 16) << "the count asked for stays";
    EXPECT_EQ(Memory(0, 16), std::string(16, '#')) << "nothing read, nothing changed";
    FileClose(pc_, state_, created);
    EXPECT_EQ(state_.StatusMessage, "");
    // The emulated DOS puts a new file in place when it is closed.
    ASSERT_TRUE(std::filesystem::exists(folder_.path() / "NEW"));
    EXPECT_EQ(std::filesystem::file_size(folder_.path() / "NEW"), 0u);
    // Copied over D:\SIXTY.BIN without a terminator, D:\NEW would leave the old tail behind and
    // name the file NEWTY.BIN.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "NEWTY.BIN"));
}

TEST_F(DosFileTest, ReadOnlyFileFailsToOpen) {
    folder_.write("LOCKED.VXR", "data");
    std::filesystem::permissions(folder_.path() / "LOCKED.VXR",
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    EXPECT_EQ(Open("D:\\LOCKED.VXR"), kNoFileHandle);
    EXPECT_EQ(state_.StatusMessage, testing::kError53Message);
    // Opening creates a missing file, so a refused file must not be mistaken for a missing one and
    // replaced by an empty one.
    EXPECT_EQ(folder_.read("LOCKED.VXR"), "data");
}

TEST_F(DosFileTest, OpenInAMissingDirectoryFails) {
    EXPECT_EQ(Open("D:\\NOWHERE\\SONG.VXR"), kNoFileHandle);
    EXPECT_EQ(state_.StatusMessage, testing::kError53Message);
    // Opening may create the last part of a path, but not the folders leading to it.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "NOWHERE"));
}

TEST_F(DosFileTest, ReadPastTheEndFillsWhatTheFileHas) {
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty.push_back(static_cast<char>('A' + i % 26));
    folder_.write("SIXTY.BIN", sixty);
    uint16_t handle = Open("D:\\SIXTY.BIN");
    // One hundred bytes are asked of a 60-byte file: 0x100 to 0x13B receive the file and the 40
    // bytes after them keep their dots. The count still reads 100, so a caller can't learn the
    // file's length from it.
    Fill(0x100, 100, '.');
    uint16_t count = 100;
    FileRead(pc_, state_, handle, kBuffer, 0x100, count);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(Memory(0x100, 60), sixty);
    EXPECT_EQ(Memory(0x100 + 60, 40), std::string(40, '.'));
    EXPECT_EQ(state_.StatusMessage, "");

    // Seeking past the end is no error and leaves the position as given; it shows only in the next
    // read, which stores nothing.
    uint32_t position = 1000;
    FileSeek(pc_, state_, handle, position);
    EXPECT_EQ(position, 1000u);
    Fill(0x100, 10, '-');
    count = 10;
    FileRead(pc_, state_, handle, kBuffer, 0x100, count);
    EXPECT_EQ(Memory(0x100, 10), std::string(10, '-')) << "a read past the end gets nothing";

    position = 0x00010004;  // the high word goes in CX
    // Offset 0x10004 is 65540, four bytes past the 65536 x's, so three bytes from there are "456".
    // With the high word lost, the seek would land on offset 4 and read "xxx".
    folder_.write("BIG.BIN", std::string(0x10000, 'x') + "0123456789");
    handle = Open("D:\\BIG.BIN");
    FileSeek(pc_, state_, handle, position);
    count = 3;
    FileRead(pc_, state_, handle, kBuffer, 0x100, count);
    EXPECT_EQ(Memory(0x100, 3), "456");
    EXPECT_EQ(state_.StatusMessage, "");
}

TEST_F(DosFileTest, WriteKeepsTheRestOfAnExistingFile) {
    folder_.write("OLD.TRK", "ABCDEFGH");
    uint16_t handle = Open("D:\\OLD.TRK");
    machine::FarWriteByte(pc_, kBuffer, 0x20, 'x');
    machine::FarWriteByte(pc_, kBuffer, 0x21, 'y');
    // Writing two bytes at offset 2 replaces "CD" and must neither shorten the file nor move
    // "EFGH".
    uint32_t position = 2;
    FileSeek(pc_, state_, handle, position);
    uint16_t count = 2;
    FileWrite(pc_, state_, handle, kBuffer, 0x20, count);
    EXPECT_EQ(count, 2);
    FileClose(pc_, state_, handle);
    EXPECT_NE(handle, kNoFileHandle) << "a successful close leaves the handle";
    EXPECT_EQ(state_.StatusMessage, "");
    EXPECT_EQ(folder_.read("OLD.TRK"), "ABxyEFGH");
}

// Every routine given a handle that is not open: error 53 and its failure value.
TEST_F(DosFileTest, BadHandlesRaiseError53AndLeaveTheFailureValue) {
    struct Case {
        const char* routine;
        uint16_t handle;
    };
    // The message is cleared before each call, so that an error text found afterwards belongs to
    // that call and not to the one before.
    for (const Case c : {Case{"close -1", kNoFileHandle}, Case{"close unopened", 9}}) {
        state_.StatusMessage.clear();
        uint16_t handle = c.handle;
        FileClose(pc_, state_, handle);
        EXPECT_EQ(handle, kNoFileHandle) << c.routine;
        EXPECT_EQ(state_.StatusMessage, testing::kError53Message) << c.routine;
    }
    state_.StatusMessage.clear();
    // Count and position start above zero in the calls below, so a zero afterwards proves that the
    // routine stored its failure value.
    uint16_t count = 10;
    FileRead(pc_, state_, kNoFileHandle, kBuffer, 0, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(state_.StatusMessage, testing::kError53Message);

    state_.StatusMessage.clear();
    count = 10;
    FileWrite(pc_, state_, kNoFileHandle, kBuffer, 0, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(state_.StatusMessage, testing::kError53Message);

    state_.StatusMessage.clear();
    uint32_t position = 77;
    FileSeek(pc_, state_, kNoFileHandle, position);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(state_.StatusMessage, testing::kError53Message);
}

TEST_F(DosFileTest, WithoutAnErrorReportFailuresStillLeaveTheirValues) {
    // This state never had an error report installed. The open must still store kNoFileHandle,
    // which differs from the 0 put in beforehand, while the message stays empty.
    state::AppState bare;
    uint16_t handle = 0;
    FileOpen(pc_, bare, "D:\\NOWHERE\\X", handle);
    EXPECT_EQ(handle, kNoFileHandle);
    EXPECT_EQ(bare.StatusMessage, "");
}

}  // namespace
}  // namespace voxar::ui

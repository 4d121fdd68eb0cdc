// DOS file services over a host folder: names, handles, safe saves, find first/next, the
// program image drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "pc/pc.h"

namespace voxar::pc {
namespace {

namespace fs = std::filesystem;

class DosFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("voxar-dos-" + std::to_string(std::random_device{}()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "Songs");
        write_host("Songs/tune.vxr", "OLD CONTENT");
        write_host("Songs/LongSongName.vxr", "long");
        write_host("Songs/B.VXR", "b");
        write_host("Songs/notes.txt", "n");
        write_host("Songs/.hidden", "h");
        fs::create_directories(root_ / "Songs" / "OLD");
        make_pc({});
    }
    // A fresh machine over the same folders, with these faults injected.
    void make_pc(DosFileFaults faults) {
        pc_.reset();
        pc_ = std::make_unique<Pc>(config(std::move(faults)));
    }
    PcConfig config(DosFileFaults faults) const {
        PcConfig config;
        config.drives['D'] = root_.string();
        config.host_current_directory = root_.string();
        config.program_image = {'M', 'Z', 1, 2, 3, 4, 5};
        config.program_image_name = "VOXAR2_4.EXE";
        config.file_faults = std::move(faults);
        return config;
    }
    // What find first / find next list in a folder, by DOS name.
    std::vector<std::string> listing(const std::string& mask) {
        std::vector<std::string> names;
        dos(0x1A00, 0, 0, kDta);
        for (Registers r = dos(0x4E00, 0, 0x16, 0, mask); !r.carry(); r = dos(0x4F00))
            names.push_back(get(kData, kDta + 0x1E, 13).c_str());
        return names;
    }
    void TearDown() override {
        pc_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void write_host(const std::string& rel, const std::string& text) {
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    std::string read_host(const std::string& rel) {
        std::ifstream in(root_ / rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void put(uint16_t segment, uint16_t offset, const std::string& text) {
        for (size_t i = 0; i <= text.size(); ++i)
            pc_->memory().write8(segment, static_cast<uint16_t>(offset + i),
                                 i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    std::string get(uint16_t segment, uint16_t offset, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s.push_back(
                static_cast<char>(pc_->memory().read8(segment, static_cast<uint16_t>(offset + i))));
        return s;
    }
    Registers dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                  const std::string& name = {}) {
        Registers r;
        r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx, r.ds = kData;
        if (!name.empty()) {
            put(kData, kName, name);
            r.dx = kName;
        }
        pc_->cpu().interrupt(0x21, r);
        return r;
    }
    uint16_t open(const std::string& name, uint16_t mode = 0x3D42) {
        Registers r = dos(mode, 0, 0, 0, name);
        EXPECT_FALSE(r.carry()) << name << " error " << r.ax;
        return r.ax;
    }

    static constexpr uint16_t kData = 0x3000;
    static constexpr uint16_t kName = 0x0000;
    static constexpr uint16_t kBuffer = 0x0100;
    static constexpr uint16_t kDta = 0x0200;
    fs::path root_;
    std::unique_ptr<Pc> pc_;
};

TEST_F(DosFilesTest, NamesMatchWithoutCaseAndLongNamesByAlias) {
    uint16_t h = open("D:\\SONGS\\TUNE.VXR");
    EXPECT_EQ(h, 5);  // the first handle after the five standard ones
    Registers r = dos(0x3F00, h, 100, kBuffer);
    EXPECT_EQ(r.ax, 11);
    EXPECT_EQ(get(kData, kBuffer, 11), "OLD CONTENT");
    dos(0x3E00, h);
    uint16_t alias = open("d:\\songs\\longso~1.vxr", 0x3D00);
    EXPECT_EQ(dos(0x3F00, alias, 10, kBuffer).ax, 4);
    EXPECT_EQ(get(kData, kBuffer, 4), "long");
    // The host's current directory is C:'s, reached under DOS names.
    uint16_t via_c = open("SONGS\\B.VXR", 0x3D00);
    EXPECT_EQ(dos(0x3F00, via_c, 10, kBuffer).ax, 1);
}

TEST_F(DosFilesTest, ErrorsAreThoseDosReturns) {
    struct Case {
        uint16_t ax;
        std::string name;
        uint16_t error;
    } cases[] = {
        {0x3D42, "D:\\SONGS\\MISSING.VXR", 0x02}, {0x3D42, "D:\\NOWHERE\\TUNE.VXR", 0x03},
        {0x3D42, "Q:\\TUNE.VXR", 0x03},           {0x3D43, "D:\\SONGS\\TUNE.VXR", 0x0C},
        {0x3D42, "D:\\SONGS\\OLD", 0x05},         {0x3C00, "D:\\NOWHERE\\NEW.VXR", 0x03},
        {0x4100, "D:\\SONGS\\MISSING.VXR", 0x02}, {0x3B00, "D:\\SONGS\\NOTES.TXT", 0x03},
    };
    for (const Case& c : cases) {
        Registers r = dos(c.ax, 0, 0, 0, c.name);
        EXPECT_TRUE(r.carry()) << c.name;
        EXPECT_EQ(r.ax, c.error) << c.name;
    }
    Registers closed = dos(0x3E00, 0xFFFF);
    EXPECT_TRUE(closed.carry());
    EXPECT_EQ(closed.ax, 0x06);
}

TEST_F(DosFilesTest, ReadOnlyFileRefusesReadWriteOpen) {
    fs::permissions(root_ / "Songs/tune.vxr", fs::perms::owner_read | fs::perms::group_read);
    Registers r = dos(0x3D42, 0, 0, 0, "D:\\SONGS\\TUNE.VXR");
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 0x05);
    EXPECT_FALSE(dos(0x3D00, 0, 0, 0, "D:\\SONGS\\TUNE.VXR").carry());
}

TEST_F(DosFilesTest, WritingInPlaceKeepsTheTailAndCommitsAtClose) {
    uint16_t h = open("D:\\SONGS\\TUNE.VXR");
    put(kData, kBuffer, "NEW");
    EXPECT_EQ(dos(0x4000, h, 3, kBuffer).ax, 3);
    // Until the close the old file stands untouched: a crash here loses nothing.
    EXPECT_EQ(read_host("Songs/tune.vxr"), "OLD CONTENT");
    EXPECT_FALSE(dos(0x3E00, h).carry());
    EXPECT_EQ(read_host("Songs/tune.vxr"), "NEW CONTENT");
    for (const auto& e : fs::directory_iterator(root_ / "Songs"))
        EXPECT_EQ(e.path().filename().string().find(".voxar-save"), std::string::npos);
}

TEST_F(DosFilesTest, CreateTruncatesAndZeroLengthWriteCuts) {
    Registers c = dos(0x3C00, 0, 0, 0, "D:\\SONGS\\TUNE.VXR");
    ASSERT_FALSE(c.carry());
    put(kData, kBuffer, "ABCDEFGH");
    dos(0x4000, c.ax, 8, kBuffer);
    Registers seek = dos(0x4200, c.ax, 0, 5);
    EXPECT_EQ(seek.ax, 5);
    EXPECT_EQ(seek.dx, 0);
    dos(0x4000, c.ax, 0, kBuffer);  // cut at 5
    dos(0x3E00, c.ax);
    EXPECT_EQ(read_host("Songs/tune.vxr"), "ABCDE");

    Registers n = dos(0x3C00, 0, 0, 0, "D:\\SONGS\\new.vxr");
    ASSERT_FALSE(n.carry());
    dos(0x3E00, n.ax);
    EXPECT_TRUE(fs::exists(root_ / "Songs/NEW.VXR"));  // DOS stores names in upper case
}

TEST_F(DosFilesTest, SeekPastTheEndThenReadGetsNothing) {
    uint16_t h = open("D:\\SONGS\\TUNE.VXR");
    Registers end = dos(0x4202, h, 0, 0);
    EXPECT_EQ(end.ax, 11);
    Registers far = dos(0x4200, h, 0x0001, 0x0000);  // 65536
    EXPECT_EQ(far.dx, 1);
    EXPECT_EQ(far.ax, 0);
    Registers r = dos(0x3F00, h, 100, kBuffer);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 0);
    EXPECT_TRUE(dos(0x4203, h, 0, 0).carry());  // no such origin
}

TEST_F(DosFilesTest, FindFirstAndNextListInAFixedOrder) {
    Registers dta;
    dta.ax = 0x1A00, dta.ds = kData, dta.dx = 0x0800;
    pc_->cpu().interrupt(0x21, dta);
    auto list = [&](const std::string& mask, uint16_t attributes) {
        std::vector<std::string> names;
        Registers r = dos(0x4E00, 0, attributes, 0, mask);
        while (!r.carry()) {
            std::string name = get(kData, 0x0800 + 0x1E, 13);
            names.push_back(name.substr(0, name.find('\0')) + "/" +
                            std::to_string(pc_->memory().read8(kData, 0x0800 + 0x15)));
            r = dos(0x4F00);
        }
        EXPECT_EQ(r.ax, 0x12);
        return names;
    };
    EXPECT_EQ(list("D:\\SONGS\\*.VXR", 0x10),
              (std::vector<std::string>{"B.VXR/32", "LONGSO~1.VXR/32", "TUNE.VXR/32"}));
    EXPECT_EQ(list("D:\\SONGS\\*.*", 0x10),
              (std::vector<std::string>{"./16", "../16", "B.VXR/32", "LONGSO~1.VXR/32",
                                        "NOTES.TXT/32", "OLD/16", "TUNE.VXR/32"}));
    EXPECT_EQ(list("D:\\SONGS\\*.*", 0x00).size(), 4u);  // files only; the dot file is hidden
    EXPECT_EQ(list("D:\\SONGS\\*.*", 0x12).size(), 8u);
    EXPECT_EQ(pc_->memory().read32(kData, 0x0800 + 0x1A), 11u);  // the last: TUNE.VXR, its size
    Registers none = dos(0x4E00, 0, 0x10, 0, "D:\\SONGS\\*.MOD");
    EXPECT_TRUE(none.carry());
    EXPECT_EQ(none.ax, 0x12);
}

TEST_F(DosFilesTest, DrivesAndCurrentDirectories) {
    EXPECT_EQ(dos(0x1900).al(), 2);
    EXPECT_EQ(dos(0x0E00, 0, 0, 3).al(), 26);  // D: selected; letters up to Z: (the image)
    EXPECT_EQ(dos(0x1900).al(), 3);
    dos(0x0E00, 0, 0, 10);  // K: does not exist: ignored
    EXPECT_EQ(dos(0x1900).al(), 3);
    EXPECT_FALSE(dos(0x3B00, 0, 0, 0, "SONGS\\OLD").carry());
    EXPECT_FALSE(dos(0x3B00, 0, 0, 0, "..").carry());
    Registers r;
    r.ax = 0x4700, r.dx = 0, r.ds = kData, r.si = kBuffer;
    pc_->cpu().interrupt(0x21, r);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(get(kData, kBuffer, 6), std::string("SONGS\0", 6));
    r.ax = 0x4700, r.dx = 11;  // K:
    pc_->cpu().interrupt(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 0x0F);
}

TEST_F(DosFilesTest, ProgramImageOpensReadWriteButRefusesWrites) {
    uint16_t h = open("Z:\\VOXAR2_4.EXE");
    EXPECT_EQ(dos(0x4200, h, 0, 2).ax, 2);
    EXPECT_EQ(dos(0x3F00, h, 10, kBuffer).ax, 5);
    EXPECT_EQ(get(kData, kBuffer, 5), std::string("\1\2\3\4\5", 5));
    Registers w = dos(0x4000, h, 1, kBuffer);
    EXPECT_TRUE(w.carry());
    EXPECT_EQ(w.ax, 0x05);
    EXPECT_FALSE(dos(0x3E00, h).carry());
    EXPECT_TRUE(dos(0x3C00, 0, 0, 0, "Z:\\VOXAR2_4.EXE").carry());
}

// A served file: the host file under another name in C:'s starting folder, read and nothing
// else, over a host file of that name, which the other drives still reach.
TEST_F(DosFilesTest, AServedFileReadsAsItsHostFileAndRefusesEveryChange) {
    write_host("ZUZOVIZ.VXR", "SHADOWED");
    PcConfig served = config({});
    served.served_file = {"ZUZOVIZ.VXR", root_ / "Songs" / "tune.vxr"};
    pc_.reset();
    pc_ = std::make_unique<Pc>(served);
    for (const char* name : {"ZUZOVIZ.VXR", "zuzoviz.vxr", ".\\ZUZOVIZ.VXR"}) {
        uint16_t h = open(name, 0x3D00);
        EXPECT_EQ(dos(0x3F00, h, 100, kBuffer).ax, 11) << name;
        EXPECT_EQ(get(kData, kBuffer, 11), "OLD CONTENT") << name;
        EXPECT_TRUE(dos(0x4000, h, 1, kBuffer).carry()) << name;  // opened for reading
        dos(0x3E00, h);
    }
    put(kData, 0x0400, "OTHER.VXR");
    for (uint16_t ax : {0x3D42, 0x3D41, 0x3C00, 0x4100, 0x5600}) {
        Registers r;
        r.ax = ax, r.ds = kData, r.dx = kName, r.es = kData, r.di = 0x0400;
        put(kData, kName, "ZUZOVIZ.VXR");
        pc_->cpu().interrupt(0x21, r);
        EXPECT_TRUE(r.carry()) << std::hex << ax;
        EXPECT_EQ(r.ax, 0x05) << std::hex << ax;
    }
    EXPECT_EQ(read_host("Songs/tune.vxr"), "OLD CONTENT");
    EXPECT_EQ(read_host("ZUZOVIZ.VXR"), "SHADOWED");
    EXPECT_FALSE(fs::exists(root_ / "OTHER.VXR"));
    uint16_t other_drive = open("D:\\ZUZOVIZ.VXR", 0x3D00);
    EXPECT_EQ(dos(0x3F00, other_drive, 100, kBuffer).ax, 8);
    EXPECT_EQ(get(kData, kBuffer, 8), "SHADOWED");
}

TEST_F(DosFilesTest, HandlesRunOutAtTwenty) {
    for (int i = 5; i < 20; ++i)
        EXPECT_EQ(open("D:\\SONGS\\B.VXR", 0x3D00), i);
    Registers r = dos(0x3D00, 0, 0, 0, "D:\\SONGS\\B.VXR");
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 0x04);
}

}  // namespace
}  // namespace voxar::pc

namespace voxar::pc {
namespace {

// Faults as a test sets them, one field at a time.
DosFileFaults Faults(const std::function<void(DosFileFaults&)>& set) {
    DosFileFaults faults;
    set(faults);
    return faults;
}

// A disk that fills up after n bytes: the write comes back short, as on DOS, and the close
// refuses the incomplete file, so the old one stays byte for byte.
TEST_F(DosFilesTest, ADiskThatFillsUpShortensTheWriteAndTheOldFileStays) {
    const std::string fresh = "NEW CONTENT";  // 11 bytes
    for (uint64_t room : {0u, 1u, 10u, 11u, 20u}) {
        write_host("Songs/tune.vxr", "OLD CONTENT");
        make_pc(Faults([room](DosFileFaults& f) { f.disk_full_after = room; }));
        Registers c = dos(0x3C00, 0, 0, 0, "D:\\SONGS\\TUNE.VXR");
        ASSERT_FALSE(c.carry()) << room;
        put(kData, kBuffer, fresh);
        Registers w = dos(0x4000, c.ax, 11, kBuffer);
        EXPECT_FALSE(w.carry()) << room;
        EXPECT_EQ(w.ax, std::min<uint64_t>(room, 11)) << room;
        Registers closed = dos(0x3E00, c.ax);
        const bool complete = room >= 11;
        EXPECT_EQ(closed.carry(), !complete) << room;
        EXPECT_EQ(read_host("Songs/tune.vxr"), complete ? fresh : "OLD CONTENT") << room;
    }
}

TEST_F(DosFilesTest, InjectedRefusalsAndAFileThatVanishesBeforeItsOpen) {
    make_pc(Faults([](DosFileFaults& f) { f.refuse_create = true; }));
    Registers c = dos(0x3C00, 0, 0, 0, "D:\\SONGS\\TUNE.VXR");
    EXPECT_TRUE(c.carry());
    EXPECT_EQ(c.ax, 0x05);
    EXPECT_EQ(read_host("Songs/tune.vxr"), "OLD CONTENT");

    make_pc(Faults([](DosFileFaults& f) { f.refuse_open = true; }));
    Registers o = dos(0x3D00, 0, 0, 0, "D:\\SONGS\\TUNE.VXR");
    EXPECT_TRUE(o.carry());
    EXPECT_EQ(o.ax, 0x05);

    make_pc(Faults([](DosFileFaults& f) { f.vanish_at_open = 2; }));
    dos(0x3E00, open("D:\\SONGS\\B.VXR", 0x3D00));  // the first open finds its file
    Registers gone = dos(0x3D00, 0, 0, 0, "D:\\SONGS\\TUNE.VXR");
    EXPECT_TRUE(gone.carry());
    EXPECT_EQ(gone.ax, 0x02);
    EXPECT_FALSE(fs::exists(root_ / "Songs/tune.vxr"));
}

// A save through a link replaces the file the link names, with its permission bits: the link
// stays a link.
TEST_F(DosFilesTest, ASaveThroughALinkKeepsTheLinkAndThePermissions) {
    fs::create_symlink("tune.vxr", root_ / "Songs/LINK.VXR");
    fs::permissions(root_ / "Songs/tune.vxr", fs::perms(0640));
    Registers c = dos(0x3C00, 0, 0, 0, "D:\\SONGS\\LINK.VXR");
    ASSERT_FALSE(c.carry());
    put(kData, kBuffer, "LINKED");
    dos(0x4000, c.ax, 6, kBuffer);
    EXPECT_FALSE(dos(0x3E00, c.ax).carry());
    EXPECT_TRUE(fs::is_symlink(root_ / "Songs/LINK.VXR"));
    EXPECT_EQ(read_host("Songs/tune.vxr"), "LINKED");
    EXPECT_EQ(fs::status(root_ / "Songs/tune.vxr").permissions(), fs::perms(0640));
}

// A save the machine never finished (it stopped with the file open), and a process that ends
// between the last write and the replacement: the old file stays whole, and what a crash leaves
// behind is never listed.
TEST_F(DosFilesTest, AnUnfinishedSaveOrACrashBeforeTheReplacementKeepsTheOldFile) {
    Registers c = dos(0x3C00, 0, 0, 0, "D:\\SONGS\\TUNE.VXR");
    put(kData, kBuffer, "HALF");
    dos(0x4000, c.ax, 4, kBuffer);
    pc_.reset();
    EXPECT_EQ(read_host("Songs/tune.vxr"), "OLD CONTENT");

    constexpr int kCrashed = 86;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Pc pc(config(Faults([](DosFileFaults& f) { f.before_replace = [] { _exit(kCrashed); }; })));
        Registers r;
        r.ax = 0x3C00, r.ds = kData, r.dx = kName;
        for (size_t i = 0; i <= 15; ++i)
            pc.memory().write8(kData, static_cast<uint16_t>(kName + i),
                               static_cast<uint8_t>("D:\\SONGS\\TUNE.VXR"[i]));
        pc.cpu().interrupt(0x21, r);
        const uint16_t handle = r.ax;
        r = {};
        r.ax = 0x4000, r.bx = handle, r.cx = 4, r.ds = kData, r.dx = kName;
        pc.cpu().interrupt(0x21, r);
        r = {};
        r.ax = 0x3E00, r.bx = handle;
        pc.cpu().interrupt(0x21, r);
        _exit(0);  // the close went through: the crash was not reached
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kCrashed);
    EXPECT_EQ(read_host("Songs/tune.vxr"), "OLD CONTENT");
    // The crash left its temporary file on the host; even a search for hidden files skips it.
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(root_ / "Songs"))
        temporaries += e.path().filename().string().rfind(".voxar-save-", 0) == 0;
    EXPECT_EQ(temporaries, 1);
    make_pc({});
    EXPECT_EQ(listing("D:\\SONGS\\*.*"),
              (std::vector<std::string>{".", "..", "B.VXR", "HIDDEN~1", "LONGSO~1.VXR", "NOTES.TXT",
                                        "OLD", "TUNE.VXR"}));
}

}  // namespace
}  // namespace voxar::pc

namespace voxar::pc {
namespace {

// The current directory reached through an alias stays the folder it was when a new sibling
// takes that alias over: relative names go on reaching the same folder.
TEST_F(DosFilesTest, TheCurrentDirectoryStaysItsFolderWhenAliasesShift) {
    fs::create_directories(root_ / "long folder b");
    write_host("long folder b/IN.TXT", "in b");
    PcConfig c = config({});
    c.host_current_directory = (root_ / "long folder b").string();
    pc_.reset();
    pc_ = std::make_unique<Pc>(c);
    fs::create_directories(root_ / "long folder a");  // now sorts first: LONGFO~1 is its alias
    write_host("long folder a/IN.TXT", "in a");
    uint16_t h = open("IN.TXT", 0x3D00);
    Registers r = dos(0x3F00, h, 4, kBuffer);
    EXPECT_EQ(r.ax, 4);
    EXPECT_EQ(get(kData, kBuffer, 4), "in b");
}

// A tool's sandbox: C: a folder of its own, the current directory inside it; nothing above it is
// reached, and a current directory outside it starts at C:\.
TEST_F(DosFilesTest, ADriveCOfItsOwnKeepsEveryPathInsideIt) {
    PcConfig c = config({});
    c.drives['C'] = root_.string();
    c.host_current_directory = (root_ / "Songs").string();
    pc_.reset();
    pc_ = std::make_unique<Pc>(c);
    Registers r;
    r.ax = 0x4700, r.dx = 0, r.ds = kData, r.si = kBuffer;
    pc_->cpu().interrupt(0x21, r);
    EXPECT_EQ(get(kData, kBuffer, 6), std::string("SONGS\0", 6));
    uint16_t h = open("TUNE.VXR", 0x3D00);
    EXPECT_EQ(dos(0x3F00, h, 11, kBuffer).ax, 11);
    EXPECT_EQ(get(kData, kBuffer, 11), "OLD CONTENT");
    EXPECT_FALSE(dos(0x3B00, 0, 0, 0, "..").carry());
    EXPECT_TRUE(dos(0x3B00, 0, 0, 0, "..").carry());  // C:\ has no parent
    EXPECT_TRUE(dos(0x3D00, 0, 0, 0, "\\..\\ETC\\PASSWD").carry());
    EXPECT_EQ(listing("*.*"), (std::vector<std::string>{"SONGS"}));

    c.host_current_directory = fs::temp_directory_path().string();
    pc_.reset();
    pc_ = std::make_unique<Pc>(c);
    EXPECT_EQ(listing("*.*"), (std::vector<std::string>{"SONGS"}));
}

}  // namespace
}  // namespace voxar::pc

// Safe replacement of host files: what lands where, what a failure leaves, and what is refused.
#include "hostfs/replacement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scratch.h"

namespace voxar::hostfs {
namespace {

namespace fs = std::filesystem;
using testing::Read;
using testing::Scratch;
using testing::Write;

// The span only points into the text and owns nothing. A string made inside a call's argument list
// lives until that call's full expression ends, which is long enough for the uses below.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Returns the whole st_mode, file type bits included, so callers mask it with 07777 to compare
// permissions. stat follows links, so a link's target is what gets measured.
mode_t Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// Tells a file that was rewritten in place from a new one that took over its name.
ino_t Inode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// 0640 is not the 0644 that a new file gets under a umask of 022, so a mode that was lost rather
// than carried over would show there.
TEST(Replacement, ARegularFileIsReplacedWithItsModeKeptAndNoTemporaryLeft) {
    Scratch scratch;
    Write(scratch / "song.vxr", "old contents");
    ::chmod((scratch / "song.vxr").c_str(), 0640);
    ino_t old_inode = Inode(scratch / "song.vxr");
    std::string error;
    ASSERT_TRUE(ReplaceFile(scratch / "song.vxr", Bytes("new"), error)) << error;
    EXPECT_EQ(Read(scratch / "song.vxr"), "new");
    EXPECT_EQ(Mode(scratch / "song.vxr") & 07777, 0640u);
    EXPECT_NE(Inode(scratch / "song.vxr"), old_inode);  // a new file renamed over the old one
    EXPECT_EQ(scratch.names(), std::set<std::string>{"song.vxr"});
}

TEST(Replacement, ANewFileGetsTheUsualPermissions) {
    Scratch scratch;
    // The umask belongs to the whole process, so it is pinned to make the expected mode certain:
    // 0666 without 022 is 0644.
    mode_t mask = ::umask(022);
    std::string error;
    // The result is kept and asserted later, because a failing ASSERT returns from the test and
    // would leave the changed umask behind for the tests that follow.
    bool written = ReplaceFile(scratch / "new.png", Bytes("png"), error);
    ::umask(mask);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(Mode(scratch / "new.png") & 07777, 0644u);
    EXPECT_EQ(scratch.names(), std::set<std::string>{"new.png"});
}

TEST(Replacement, LinksStayLinksAndTheFileTheyNameGetsTheNewContents) {
    struct Case {
        const char* name;
        // A text starting with "@/" stands for the absolute path of real_file, which is known only
        // once the scratch folder exists.
        std::vector<std::pair<std::string, std::string>> links;  // link name -> what it says
        const char* written_through;
        const char* real_file;
    };
    const Case cases[] = {
        {"absolute link", {{"link.wav", "@/real.wav"}}, "link.wav", "real.wav"},
        {"relative link", {{"link.wav", "real.wav"}}, "link.wav", "real.wav"},
        {"chain of links", {{"a.wav", "b.wav"}, {"b.wav", "@/real.wav"}}, "a.wav", "real.wav"},
        {"link into a subfolder",
         {{"link.wav", "sub/../sub/real.wav"}},
         "link.wav",
         "sub/real.wav"},
        {"link to nothing yet", {{"link.wav", "later.wav"}}, "link.wav", "later.wav"},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        fs::create_directory(scratch / "sub");
        // later.wav is left out so that its link points at nothing, and the replacement has to
        // create the file the link names.
        if (std::string(c.real_file) != "later.wav") Write(scratch / c.real_file, "old");
        for (const auto& [link, says] : c.links) {
            std::string text = says;
            if (text.rfind("@/", 0) == 0) text = (scratch / c.real_file).string();
            fs::create_symlink(text, scratch / link);
        }
        std::string error;
        ASSERT_TRUE(ReplaceFile(scratch / c.written_through, Bytes("new bytes"), error))
            << c.name << ": " << error;
        EXPECT_EQ(Read(scratch / c.real_file), "new bytes") << c.name;
        for (const auto& [link, says] : c.links) {
            EXPECT_TRUE(fs::is_symlink(scratch / link)) << c.name << ": " << link;
            // Relative texts were written as they stand and must read back unchanged. The "@/"
            // ones were swapped for an absolute path, so comparing them with the table would fail.
            if (says.rfind("@/", 0) != 0) {
                EXPECT_EQ(fs::read_symlink(scratch / link), says) << c.name;
            }
        }
        // The walk is recursive because the real file may be in sub, and a leftover could lie
        // beside it there. rfind with position 0 gives 0 exactly when the name starts with the
        // prefix.
        for (const auto& entry : fs::recursive_directory_iterator(scratch.path()))
            EXPECT_NE(entry.path().filename().string().rfind(kTemporaryPrefix, 0), 0u)
                << c.name << ": " << entry.path();
    }
}

TEST(Replacement, RefusedTargetsAreLeftExactlyAsTheyWere) {
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"a folder", "folder"},
        {"a link to a folder", "folder-link"},
        {"a read-only file", "read-only.vxr"},
        {"a link to a read-only file", "read-only-link"},
        {"a file in a read-only folder", "locked/inside.vxr"},
        {"a new file in a read-only folder", "locked/new.vxr"},
        {"a file under a missing folder", "missing/new.vxr"},
        {"a file under a file", "read-only.vxr/new.vxr"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps damage done by one refused target from showing up in
        // the next.
        Scratch scratch;
        fs::create_directory(scratch / "folder");
        Write(scratch / "folder/kept", "kept");
        fs::create_directory_symlink(scratch / "folder", scratch / "folder-link");
        Write(scratch / "read-only.vxr", "precious");
        ::chmod((scratch / "read-only.vxr").c_str(), 0444);
        fs::create_symlink("read-only.vxr", scratch / "read-only-link");
        fs::create_directory(scratch / "locked");
        // The file has to go in before the folder loses its write permission on the next line.
        Write(scratch / "locked/inside.vxr", "inside");
        ::chmod((scratch / "locked").c_str(), 0555);
        const std::set<std::string> before = scratch.names();

        std::string error;
        // The refusal must come from Begin, before the caller has any object to append bytes to.
        EXPECT_FALSE(Replacement::Begin(scratch / c.path, error)) << c.name;
        // The message must hold the path as it was asked for: for folder-link that means the
        // link's name, not just the folder it leads to.
        EXPECT_NE(error.find(c.path), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(scratch.names(), before) << c.name;
        EXPECT_TRUE(fs::is_directory(scratch / "folder")) << c.name;
        EXPECT_TRUE(fs::is_symlink(scratch / "folder-link")) << c.name;
        EXPECT_EQ(Read(scratch / "folder/kept"), "kept") << c.name;
        EXPECT_EQ(Read(scratch / "read-only.vxr"), "precious") << c.name;
        EXPECT_TRUE(fs::is_symlink(scratch / "read-only-link")) << c.name;
        EXPECT_EQ(Read(scratch / "locked/inside.vxr"), "inside") << c.name;
        EXPECT_FALSE(fs::exists(scratch / "locked/new.vxr")) << c.name;
    }
}

TEST(Replacement, AReplacementGivenUpLeavesTheOldFileAndNoTemporary) {
    Scratch scratch;
    Write(scratch / "song.vxr", "old contents");
    {
        std::string error;
        // The object lives only in this inner scope, so its destructor has run by the time the
        // folder is checked again.
        auto file = Replacement::Begin(scratch / "song.vxr", error);
        ASSERT_TRUE(file) << error;
        EXPECT_TRUE(file->append(Bytes("half a new")));
        // Counting two names while the replacement is open shows that the temporary really
        // existed, so its absence afterwards means it was removed.
        EXPECT_EQ(scratch.names().size(), 2u);  // the old file and our temporary one
    }                                           // destroyed without commit
    EXPECT_EQ(Read(scratch / "song.vxr"), "old contents");
    EXPECT_EQ(scratch.names(), std::set<std::string>{"song.vxr"});
}

// A real write failure: a file-size limit makes the kernel refuse the bytes past it (EFBIG),
// in a child process so that the limit binds nothing else.
TEST(Replacement, AWriteTheDiskRefusesLeavesTheOldFileAndNoTemporary) {
    Scratch scratch;
    Write(scratch / "song.vxr", "old contents");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit is 1000 bytes and the append below brings 4000, so it cannot fit. SIGXFSZ is
        // ignored first because its default action would kill the child instead of letting the
        // write fail.
        rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        auto file = Replacement::Begin(scratch / "song.vxr", error);
        // The child leaves through _exit, so it does not run the exit handlers or flush the
        // buffers it copied from the test process. Each code names the step that went wrong.
        if (!file) ::_exit(10);
        if (file->append(Bytes(std::string(4000, 'x')))) ::_exit(11);
        // A commit after a failed append has to fail too, or the cut-off contents would replace
        // the old file.
        if (file->commit(error)) ::_exit(12);
        if (error.find("song.vxr") == std::string::npos) ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so this is settled before it is
    // read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no start, 11 no failure, 12 committed, 13 message";
    EXPECT_EQ(Read(scratch / "song.vxr"), "old contents");
    // The child's _exit ran no destructors, so the temporary must have been removed by the failing
    // calls themselves.
    EXPECT_EQ(scratch.names(), std::set<std::string>{"song.vxr"});
}

TEST(Replacement, AnInterruptRemovesOnlyOurTemporaryFile) {
    struct sigaction inherited {};
    ::sigaction(SIGINT, nullptr, &inherited);
    // A forked child inherits this disposition, and the test needs a SIGINT that can end the
    // child.
    if (inherited.sa_handler == SIG_IGN)
        GTEST_SKIP() << "SIGINT is ignored in this process (a background job): nothing to clean up";
    Scratch scratch;
    Write(scratch / "song.vxr", "old contents");
    // Stands for another process's temporary beside the same target. A cleanup that went by the
    // look of the name would delete it as well.
    Write(scratch / ".voxar-save-song.vxr.someone", "not ours");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto file = Replacement::Begin(scratch / "song.vxr", error);
        // With two replacements open at once, the cleanup has to cover both temporaries and not
        // just the latest. other.vxr does not exist beforehand and must not appear afterwards.
        auto other = Replacement::Begin(scratch / "other.vxr", error);
        if (!file || !other || !file->append(Bytes("half a new"))) ::_exit(10);
        ::raise(SIGINT);
        ::_exit(11);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die of the signal itself, so that its parent sees an interrupted process and
    // not an ordinary exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(Read(scratch / "song.vxr"), "old contents");
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"song.vxr", ".voxar-save-song.vxr.someone"}));
}

TEST(Replacement, DevicesAreWrittenInPlaceAndNeverRemoved) {
    if (!fs::is_character_file("/dev/null") || !fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "this machine has no /dev/null and /dev/full";
    Scratch scratch;
    // Links to the devices are tried as well as the devices, so the choice to write in place has
    // to depend on what the link leads to.
    fs::create_symlink("/dev/full", scratch / "full.png");
    fs::create_symlink("/dev/null", scratch / "null.png");
    struct Case {
        fs::path path;
        bool writes;
    };
    const Case cases[] = {
        {"/dev/null", true},
        {scratch / "null.png", true},
        {"/dev/full", false},
        {scratch / "full.png", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto file = Replacement::Begin(c.path, error);
        ASSERT_TRUE(file) << c.path << ": " << error;
        EXPECT_TRUE(file->in_place()) << c.path;
        // The answer is left unchecked because commit has the last word: for /dev/full it must
        // report the failure wherever the bytes were refused.
        file->append(Bytes("a picture"));
        EXPECT_EQ(file->commit(error), c.writes) << c.path << ": " << error;
        EXPECT_EQ(error.empty(), c.writes) << c.path;
    }
    // A rename over the path would have put a regular file where the device or the link was.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(fs::read_symlink(scratch / "full.png"), "/dev/full");
    EXPECT_EQ(fs::read_symlink(scratch / "null.png"), "/dev/null");
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"full.png", "null.png"}));
}

TEST(Replacement, AFifoIsWrittenInPlaceAndStaysAFifo) {
    Scratch scratch;
    fs::path fifo = scratch / "log.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO normally blocks until the other end is opened too, so the reader needs its
    // own thread and must start before Begin.
    std::thread reader([&] { received = Read(fifo).value_or("(nothing)"); });
    std::string error;
    {
        // The reader sees the end of its input only when the write end is closed. Closing the
        // scope makes sure the object is gone before join waits for the reader.
        auto file = Replacement::Begin(fifo, error);
        ASSERT_TRUE(file) << error;
        EXPECT_TRUE(file->in_place());
        EXPECT_FALSE(file->seekable());
        EXPECT_TRUE(file->append(Bytes("0 20 01\n")));
        EXPECT_TRUE(file->append(Bytes("24 end\n")));
        EXPECT_TRUE(file->commit(error)) << error;
    }
    reader.join();
    // The received text is looked at only after join, when the reader thread can no longer be
    // writing to it.
    EXPECT_EQ(received, "0 20 01\n24 end\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(scratch.names(), std::set<std::string>{"log.fifo"});
}

// What the emulated DOS does with a file opened for writing: start from its contents, write
// anywhere, read back, cut, and replace it only at the close.
TEST(Replacement, AnOpenedFileKeepsItsContentsUntilTheCommit) {
    Scratch scratch;
    Write(scratch / "song.vxr", "0123456789");
    std::string error;
    auto file = Replacement::Begin(scratch / "song.vxr", error, {.keep_contents = true});
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->size(), 10u);
    EXPECT_EQ(file->write_at(2, Bytes("ab")), 2u);
    // The file is 10 bytes long, so writing one byte at 12 leaves zeros at 10 and 11 and makes the
    // length 13.
    EXPECT_EQ(file->write_at(12, Bytes("z")), 1u);  // past the end: a gap of zeros
    // The question marks would show up in the comparison wherever read_at left a byte unfilled.
    std::string back(13, '?');
    EXPECT_EQ(file->read_at(0, {reinterpret_cast<uint8_t*>(back.data()), back.size()}), 13u);
    EXPECT_EQ(back, std::string("01ab456789\0\0z", 13));
    EXPECT_EQ(Read(scratch / "song.vxr"), "0123456789");  // nothing replaced yet
    // Cutting to 4 keeps "01ab", so the commit must carry over the edit at offset 2 and drop the
    // tail along with the gap.
    EXPECT_TRUE(file->resize(4));
    ASSERT_TRUE(file->commit(error)) << error;
    EXPECT_EQ(Read(scratch / "song.vxr"), "01ab");
    EXPECT_EQ(scratch.names(), std::set<std::string>{"song.vxr"});
}

TEST(Replacement, ALongNameStillFindsATemporaryName) {
    Scratch scratch;
    // Common file systems allow 255 bytes in a name, so a temporary name that kept all 250 could
    // add only five more.
    const std::string name(250, 'n');
    std::string error;
    ASSERT_TRUE(ReplaceFile(scratch / name, Bytes("once"), error)) << error;
    // The first call creates the file and this one replaces it, so both paths have to cope with
    // the long name.
    ASSERT_TRUE(ReplaceFile(scratch / name, Bytes("twice"), error)) << error;
    EXPECT_EQ(Read(scratch / name), "twice");
    EXPECT_EQ(scratch.names(), std::set<std::string>{name});
}

}  // namespace
}  // namespace voxar::hostfs

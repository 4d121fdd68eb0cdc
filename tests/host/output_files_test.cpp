// What the real voxar does to the files at its output paths (shots, --wav, --opl-log): a file
// reached through a link is replaced and the link stays; refused, failed or interrupted writes
// leave every file as it was; devices are written in place and never removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "voxar_run.h"

namespace voxar::host {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

// One of the three outputs, written to `target` by a short run.
struct OutputKind {
    const char* name;
    // A shot names its path inside the script, while the two captures take theirs on the command
    // line. Replace is run over both strings, and the one without the marker passes through
    // unchanged.
    std::string script;     // "TARGET" stands for the path
    std::string arguments;  // after --headless --script s.txt
    // May be empty when there is no fixed start to check; the prefix test then passes for any
    // content.
    std::string magic;      // how the file starts
};

// The list is built once and lives until the program ends, so references to its entries stay
// valid. The full-disk test picks entries by position, so shot, wav, opl-log must keep this order.
const std::vector<OutputKind>& Kinds() {
    static const std::vector<OutputKind> kinds = {
        {"shot", "wait 2\nshot TARGET\nquit\n", "", "\x89PNG"},
        {"wav", "wait 2\nquit\n", "--wav TARGET", "RIFF"},
        {"opl-log", "wait 2\nquit\n", "--opl-log TARGET", ""},
    };
    return kinds;
}

// Each search starts again from the front, so the target must not contain the marker itself or the
// loop would not end. The 6 is the marker's length.
std::string Replace(std::string text, const std::string& target) {
    for (size_t at = text.find("TARGET"); at != std::string::npos; at = text.find("TARGET"))
        text.replace(at, 6, target);
    return text;
}

// Writes the script into the folder, then runs voxar there, so a relative target such as "link"
// means an entry of that folder. The script s.txt therefore appears in later listings.
Outcome RunWriting(const ScratchFolder& folder, const OutputKind& kind, const std::string& target,
                   const std::string& shell_setup = "") {
    WriteFile(folder.file("s.txt"), Replace(kind.script, target));
    return testing::RunVoxar(folder, "--headless --script s.txt " + Replace(kind.arguments, target),
                             shell_setup);
}

// Lists one level only, without descending. The set makes comparisons independent of the order in
// which the directory returns its entries.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Searches subfolders too, because a temporary file could have been left beside a link's target or
// inside the folder that was named as output. Links to folders are not followed.
bool HasTemporaryFile(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Finding the prefix at position 0 means the name starts with it.
        if (entry.path().filename().string().rfind(".voxar-save-", 0) == 0) return true;
    }
    return false;
}

TEST(OutputFiles, ThroughALinkTheLinkedFileIsReplacedAndTheLinkStays) {
    for (const OutputKind& kind : Kinds()) {
        ScratchFolder folder;
        WriteFile(folder.file("real"), "old bytes");
        fs::create_symlink("real", folder.file("link"));
        // The direct run supplies the reference bytes. The linked run has to produce the same
        // ones, which also relies on two equal runs giving equal output.
        Outcome direct = RunWriting(folder, kind, "direct");
        ASSERT_EQ(direct.status, 0) << kind.name << ": " << direct.err;
        Outcome linked = RunWriting(folder, kind, "link");
        ASSERT_EQ(linked.status, 0) << kind.name << ": " << linked.err;

        EXPECT_TRUE(fs::is_symlink(folder.file("link"))) << kind.name;
        // Still being a link is not enough: its text must be the same relative name as before.
        EXPECT_EQ(fs::read_symlink(folder.file("link")), "real") << kind.name;
        auto written = ReadFile(folder.file("real"));
        // Fatal, as the magic check below dereferences it.
        ASSERT_TRUE(written) << kind.name;
        EXPECT_EQ(written, ReadFile(folder.file("direct"))) << kind.name;
        EXPECT_EQ(written->rfind(kind.magic, 0), 0u) << kind.name;
        // An exact listing, so a leftover temporary file fails as surely as a missing output. The
        // two text files hold the run's own output streams.
        EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"direct", "link", "real", "s.txt",
                                                               "stderr.txt", "stdout.txt"}))
            << kind.name;
    }
}

TEST(OutputFiles, ARefusedTargetIsLeftByteIdenticalWithStatusTwo) {
    // Each obstacle is tried by its own name and through a link, since a check made on the link
    // alone would miss what lies behind it.
    const char* targets[] = {"folder-link", "folder", "read-only", "read-only-link"};
    for (const OutputKind& kind : Kinds()) {
        for (const char* target : targets) {
            ScratchFolder folder;
            fs::create_directory(folder.file("folder"));
            WriteFile(folder.file("folder/inside"), "inside");
            fs::create_directory_symlink("folder", folder.file("folder-link"));
            WriteFile(folder.file("read-only"), "precious");
            // Replacing a file by renaming another over it needs write permission on the folder,
            // not on the file. The system would let that through here, so the refusal must come
            // from voxar looking at the file's own mode.
            fs::permissions(folder.file("read-only"),
                            fs::perms::owner_read | fs::perms::group_read);
            fs::create_symlink("read-only", folder.file("read-only-link"));

            Outcome o = RunWriting(folder, kind, target);
            std::string shown = std::string(kind.name) + " to " + target;
            EXPECT_EQ(o.status, 2) << shown;
            // The message has to name the target as the user gave it.
            EXPECT_NE(o.err.find(target), std::string::npos) << shown << ": " << o.err;
            EXPECT_EQ(ReadFile(folder.file("read-only")), "precious") << shown;
            // Same bytes with a changed mode would still mean the file had been touched.
            EXPECT_EQ(fs::status(folder.file("read-only")).permissions(),
                      fs::perms::owner_read | fs::perms::group_read)
                << shown;
            EXPECT_TRUE(fs::is_symlink(folder.file("read-only-link"))) << shown;
            EXPECT_TRUE(fs::is_symlink(folder.file("folder-link"))) << shown;
            // Guards against the output being dropped into the folder under some other name.
            EXPECT_EQ(Names(folder.file("folder")), std::set<std::string>{"inside"}) << shown;
            EXPECT_FALSE(HasTemporaryFile(folder.path())) << shown;
        }
    }
}

TEST(OutputFiles, DevicesAreWrittenInPlaceAndNeverRemoved) {
    // Both devices are needed: one accepts every write, the other fails each with "no space left".
    if (!fs::is_character_file("/dev/null") || !fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "this machine has no /dev/null and /dev/full";
    struct Case {
        const char* target;
        int status;
    };
    const Case cases[] = {
        {"full-link", 2},  // a link to /dev/full: every write fails, nothing is removed
        {"/dev/full", 2},
        {"null-link", 0},
        {"/dev/null", 0},
    };
    for (const OutputKind& kind : Kinds()) {
        for (const Case& c : cases) {
            ScratchFolder folder;
            fs::create_symlink("/dev/full", folder.file("full-link"));
            fs::create_symlink("/dev/null", folder.file("null-link"));
            Outcome o = RunWriting(folder, kind, c.target);
            std::string shown = std::string(kind.name) + " to " + c.target;
            EXPECT_EQ(o.status, c.status) << shown << ": " << o.err;
            // Checks both directions: a failed run must say something and a successful one must
            // stay silent.
            EXPECT_EQ(o.err.empty(), c.status == 0) << shown << ": " << o.err;
            EXPECT_EQ(fs::read_symlink(folder.file("full-link")), "/dev/full") << shown;
            EXPECT_EQ(fs::read_symlink(folder.file("null-link")), "/dev/null") << shown;
            EXPECT_FALSE(HasTemporaryFile(folder.path())) << shown;
        }
    }
    // A process with enough rights could delete or rename over a device node, so both are checked
    // once more after all the runs.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// voxar started directly, its standard error through a pipe so that a file-size limit set for
// it alone cannot cut the message short.
class Spawned {
  public:
    // Forks, and in the child redirects the streams, enters the folder, runs `child_setup` and
    // then starts voxar. The setup has to come before execv: resource limits and ignored or
    // default signals carry over into the new program, and the test process itself stays
    // unaffected.
    Spawned(const ScratchFolder& folder, std::vector<std::string> arguments,
            const std::function<void()>& child_setup) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipe_fds[0]);
            ::dup2(pipe_fds[1], STDERR_FILENO);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            // The child leaves with _exit so that it does not flush buffers or run exit handlers
            // copied from the test process. Status 120 means the folder could not be entered, 121
            // that voxar could not be started.
            if (::chdir(folder.path().c_str()) != 0) ::_exit(120);
            child_setup();
            // execv wants pointers to writable characters and a null pointer at the end. The
            // strings belong to `arguments`, which is not changed while the pointers are in use.
            std::vector<char*> argv = {const_cast<char*>(VOXAR_BINARY)};
            for (std::string& a : arguments)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(VOXAR_BINARY, argv.data());
            ::_exit(121);
        }
        ::close(pipe_fds[1]);
        // Only the read end is kept. Had this process held the write end open, finish would wait
        // forever for the end of the stream.
        err_fd_ = pipe_fds[0];
    }
    pid_t pid() const { return pid_; }
    // Reads standard error to its end and waits: the raw wait status in `status`.
    std::string finish(int& status) {
        std::string err;
        char block[4096];
        // The pipe is drained before waiting for the child. In the other order, a child with more
        // to say than the pipe holds would block on its write while this process blocked on it.
        // Call finish once, as it closes the pipe and collects the child.
        for (ssize_t got; (got = ::read(err_fd_, block, sizeof block)) > 0;)
            err.append(block, static_cast<size_t>(got));
        ::close(err_fd_);
        ::waitpid(pid_, &status, 0);
        return err;
    }

  private:
    pid_t pid_ = -1;
    int err_fd_ = -1;
};

TEST(OutputFiles, AFullDiskLeavesTheOldFileAndNoPartOfTheNewOne) {
    struct Case {
        const OutputKind& kind;
        // With 0 the very first byte fails. The wav case lets 64 KiB through, so that failure
        // comes with part of the new file already written.
        rlim_t limit_bytes;  // what the file-size limit lets the process write to one file
        const char* script;  // long enough for the output to pass the limit
    };
    const Case cases[] = {
        {Kinds()[0], 0, "wait 2\nshot target\nquit\n"},
        {Kinds()[1], 64 * 1024, "wait 300\nquit\n"},
        {Kinds()[2], 0, "wait 2\nquit\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        WriteFile(folder.file("target"), "the old file");
        WriteFile(folder.file("s.txt"), c.script);
        std::vector<std::string> arguments = {"--headless", "--script", "s.txt"};
        // A shot needs no extra argument because its script already names the target.
        if (std::string(c.kind.name) == "wav")
            arguments.insert(arguments.end(), {"--wav", "target"});
        if (std::string(c.kind.name) == "opl-log")
            arguments.insert(arguments.end(), {"--opl-log", "target"});
        Spawned voxar(folder, arguments, [&] {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
            rlimit limit{c.limit_bytes, c.limit_bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        int status = 0;
        std::string err = voxar.finish(status);
        // Tells an orderly exit from death by signal, which is how a write past the limit would
        // end if SIGXFSZ were not ignored.
        ASSERT_TRUE(WIFEXITED(status)) << c.kind.name;
        EXPECT_EQ(WEXITSTATUS(status), 2) << c.kind.name << ": " << err;
        EXPECT_NE(err.find("target"), std::string::npos) << c.kind.name << ": " << err;
        EXPECT_EQ(ReadFile(folder.file("target")), "the old file") << c.kind.name;
        // No stdout.txt or stderr.txt here, unlike after RunWriting, since this run's streams go
        // to /dev/null and the pipe.
        EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"s.txt", "target"})) << c.kind.name;
    }
}

TEST(OutputFiles, AnInterruptedRunRemovesOnlyItsOwnTemporaryFiles) {
    ScratchFolder folder;
    WriteFile(folder.file("run.wav"), "the old capture");
    // Carries the same prefix as voxar's own temporary files for run.wav, so a clean-up that
    // deleted by pattern would take it too.
    WriteFile(folder.file(".voxar-save-run.wav.notours"), "someone else's");
    // Has no quit, so the signal is what ends the run.
    WriteFile(folder.file("s.txt"), "wait 10000000\n");  // about 40 hours of virtual time
    Spawned voxar(folder,
                  {"--headless", "--script", "s.txt", "--wav", "run.wav", "--opl-log", "run.log"},
                  [] { ::signal(SIGINT, SIG_DFL); });  // as a shell starts a foreground command
    auto ours = [&] {
        // Counts names that share the stem "run", which covers both run.wav and run.log, and
        // leaves out the foreign file planted above.
        std::set<std::string> names = Names(folder.path());
        return std::count_if(names.begin(), names.end(), [](const std::string& n) {
            return n.rfind(".voxar-save-run.", 0) == 0 && n != ".voxar-save-run.wav.notours";
        });
    };
    // Both captures are open once their two temporary files exist.
    for (int i = 0; i < 3000 && ours() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop polls up to 3000 times at 10 ms, about 30 seconds. Sending the signal before both
    // files exist would test less than is meant.
    ASSERT_EQ(ours(), 2);
    ::kill(voxar.pid(), SIGINT);
    int status = 0;
    voxar.finish(status);
    // Exiting with a status is not enough: after cleaning up, voxar must still die of the signal,
    // so that whoever started it can see it was interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(ReadFile(folder.file("run.wav")), "the old capture");
    // run.log is absent because it did not exist before and its capture was never completed.
    EXPECT_EQ(Names(folder.path()),
              (std::set<std::string>{".voxar-save-run.wav.notours", "run.wav", "s.txt"}));
}

}  // namespace
}  // namespace voxar::host

// The real oplrender: exit statuses and messages for bad logs and command lines, and a long
// render in bounded memory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Owns one temporary directory for the length of a scope: the constructor creates it and the
// destructor removes it with whatever the run left inside. A copy would name the same directory
// and remove it too, so pass it by reference.
class Folder {
  public:
    Folder() {
        // mkdtemp replaces the six X characters in place, so the name has to be a writable string,
        // and path_ may take it only after the call.
        std::string name = (fs::temp_directory_path() / "voxar-oplrender-XXXXXX").string();
        if (::mkdtemp(name.data()) != nullptr) path_ = name;
    }
    ~Folder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the program is started.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    // Stays -1 when the command did not end by a normal exit, a value no exit status can equal.
    int status = -1;
    std::string err;
};

// `limit_setup`: shell commands run before oplrender (ulimit).
Outcome RunOplrender(const Folder& folder, const std::string& arguments,
                     const std::string& setup = "") {
    // The `cd` makes in.log, out.wav and stderr.txt relative to the folder. `setup` is pasted in
    // as it stands, so it must bring its own trailing `&&`.
    std::string command = "cd '" + folder.file("") + "' && " + setup + " '" OPLRENDER_BINARY "' " +
                          arguments + " >/dev/null 2>stderr.txt";
    // system() returns a wait status, not the exit code; WEXITSTATUS means something only after
    // WIFEXITED has said yes.
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(folder.file("stderr.txt"))};
}

TEST(OplrenderBinary, BadLogsAndCommandLinesEndWithTheirStatusAndLeaveTheOldFile) {
    struct Case {
        const char* log;
        const char* arguments;
        int status;
        const char* message;
    };
    // Status 1 goes with a log that cannot be rendered or an output that cannot be written, 2 with
    // a wrong command line. The status 2 cases use the good log "9 end", so only the arguments can
    // be at fault.
    const Case cases[] = {
        {"18446744073709551615 end\n", "in.log out.wav", 1, "past the 2147483629"},
        {"18446744073709551615 end\n", "--ticks in.log out.wav", 1, "past the 2147483629"},
        {"2147483630 end\n", "in.log out.wav", 1, "a WAV file can hold"},
        {"0 01 20\n9 end junk\n", "in.log out.wav", 1, "line 2: text after 'end'"},
        {"9 end\n", "", 2, "IN is required"},
        {"9 end\n", "--bogus in.log out.wav", 2, "--bogus"},
        {"9 end\n", "in.log out.wav extra", 2, "extra"},
        {"9 end\n", "in.log .", 1, "folder"},
    };
    for (const Case& c : cases) {
        Folder folder;
        Write(folder.file("in.log"), c.log);
        // An output file that already exists shows whether a failing run truncates or replaces it.
        Write(folder.file("out.wav"), "the old file");
        Outcome o = RunOplrender(folder, c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << " " << c.log;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.log << ": " << o.err;
        EXPECT_EQ(Read(folder.file("out.wav")), "the old file") << c.log;
    }
}

TEST(OplrenderBinary, AGoodLogGivesAWavWith44BytesOfHeaderAndItsSamples) {
    Folder folder;
    Write(folder.file("in.log"), "0 20 21\n0 60 f0\n0 80 0f\n0 a0 98\n10 b0 31\n7200 end\n");
    Outcome o = RunOplrender(folder, "--ticks in.log out.wav");
    EXPECT_EQ(o.status, 0) << o.err;
    // 7200 ticks at 24 per sample are 300 samples of two bytes, so the file has 44 + 600 = 644
    // bytes.
    EXPECT_EQ(Read(folder.file("out.wav")).size(), 44u + 2 * 300);
    EXPECT_EQ(RunOplrender(folder, "--help").status, 0);
}

// 20 million samples are 40 MB; the render holds a block of them at a time, so a 32 MB data
// limit does not stop it.
TEST(OplrenderBinary, ALongRenderNeedsNoMoreMemoryThanAShortOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps its shadow memory as data, which any data limit forbids";
#else
    Folder folder;
    Write(folder.file("in.log"), "0 20 21\n20000000 end\n");
    // ulimit counts in units of 1024 bytes. The `&&` keeps the render from starting if the shell
    // refuses the limit, so the test cannot pass without it.
    Outcome o = RunOplrender(folder, "in.log out.wav", "ulimit -d 32768 &&");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(fs::file_size(folder.file("out.wav")), 44u + 2 * 20'000'000);
#endif
}

}  // namespace

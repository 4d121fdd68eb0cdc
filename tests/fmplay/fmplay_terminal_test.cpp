// fmplay started as a user starts it: in a terminal (a pseudo-terminal the test opens), with
// SDL's file audio driver standing in for the sound card; and with neither a terminal nor a
// display.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "fmplay_run.h"
#include "song_file.h"

namespace voxar::fmplay::testing {
namespace {

// Generous limits for a loaded machine; the tests never depend on how fast anything is.
constexpr auto kPatience = std::chrono::seconds(60);

// What SDL's file audio driver itself prints when it opens: not the program's output.
std::string WithoutDiskDriverNotice(std::string text) {
    for (const char* notice : {"CRITICAL: You are using the SDL disk i/o audio driver!",
                               "CRITICAL:  Writing to file ["}) {
        size_t at = text.find(notice);
        if (at == std::string::npos) continue;
        size_t end = text.find('\n', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return text;
}

// Whether the pseudo-terminal's line discipline echoes and edits lines (its normal mode).
bool Cooked(int master) {
    termios mode{};
    if (tcgetattr(master, &mode) != 0) return false;
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
}

class TerminalSession {
  public:
    // `song`: the SONG argument, if any.
    explicit TerminalSession(const ScratchFolder& folder, const char* song = nullptr)
        : audio_(folder.file("audio.raw")) {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (chdir(folder.path().c_str()) != 0) _exit(126);
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", audio_.c_str(), 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            execl(FMPLAY_BINARY, FMPLAY_BINARY, song, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~TerminalSession() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool started() const { return pid_ > 0; }
    int master() const { return master_; }

    // Reads what the program prints until its sound has reached the audio file (nonzero
    // samples). False when it ended or did not sound within the patience.
    bool wait_for_sound() {
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < give_up) {
            drain(100);
            if (ended_or_ending()) return false;
            std::optional<std::string> audio = ReadFile(audio_);
            if (audio && audio->find_first_not_of('\0') != std::string::npos) return true;
        }
        return false;
    }
    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Reads the rest of the output and waits for the end; the raw wait status.
    std::optional<int> wait_for_end() {
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < give_up) {
            drain(100);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                drain(0);
                return status;
            }
        }
        return std::nullopt;
    }
    const std::string& output() const { return output_; }

  private:
    bool ended_or_ending() {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        ended_ = true;
        return true;
    }
    void drain(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        while (poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN) != 0) {
            char bytes[256];
            ssize_t got = read(master_, bytes, sizeof bytes);
            if (got <= 0) break;
            output_.append(bytes, static_cast<size_t>(got));
            timeout_ms = 0;
        }
    }

    std::string audio_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string output_;
};

std::string ShortSong() {
    SongFile song;
    song.divisor = 0x1000;
    for (uint8_t row = 0; row < 64; row += 4)
        song.cells.push_back({0, row, 0, 0x41, 1, 0, 0});
    return song.Bytes();
}

TEST(FmplayTerminal, PlaysUntilAKeyThenEndsWithStatusZeroPrintingNothing) {
    ScratchFolder folder;
    WriteFile(folder.file("ZUZOVIZ.VXR"), ShortSong());
    TerminalSession session(folder);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_sound()) << session.output();
    EXPECT_FALSE(Cooked(session.master())) << "the terminal is in raw mode while it plays";
    session.type("x");
    std::optional<int> status = session.wait_for_end();
    ASSERT_TRUE(status.has_value()) << "still playing after the key";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(WithoutDiskDriverNotice(session.output()), "");
    EXPECT_TRUE(Cooked(session.master())) << "the terminal is restored at the end";
}

// A song named on the command line plays in the terminal too; the folder has no ZUZOVIZ.VXR.
TEST(FmplayTerminal, PlaysTheSongNamedOnTheCommandLine) {
    ScratchFolder folder;
    WriteFile(folder.file("short song.vxr"), ShortSong());
    TerminalSession session(folder, "short song.vxr");
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_sound()) << session.output();
    session.type("x");
    std::optional<int> status = session.wait_for_end();
    ASSERT_TRUE(status.has_value()) << "still playing after the key";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(ReadFile(folder.file("short song.vxr")), ShortSong());
}

TEST(FmplayTerminal, CtrlCEndsItAndRestoresTheTerminal) {
    ScratchFolder folder;
    WriteFile(folder.file("ZUZOVIZ.VXR"), ShortSong());
    TerminalSession session(folder);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_sound()) << session.output();
    session.type("\x03");  // the terminal's interrupt character: SIGINT
    std::optional<int> status = session.wait_for_end();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGINT);
    EXPECT_TRUE(Cooked(session.master()));
}

TEST(FmplayTerminal, WithNeitherATerminalNorADisplayItSaysSoAndEndsWithStatusOne) {
    ScratchFolder folder;
    WriteFile(folder.file("ZUZOVIZ.VXR"), ShortSong());
    Outcome o = RunFmplayBinary(
        folder, "",
        "unset DISPLAY WAYLAND_DISPLAY; export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("fmplay: no terminal on standard input and no display"), std::string::npos)
        << o.err;
    EXPECT_EQ(o.out, "");
}

}  // namespace
}  // namespace voxar::fmplay::testing

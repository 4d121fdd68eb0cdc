// The real voxar executable: exit statuses, messages and byte-identical captures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bad_script_lines.h"
#include "test_files.h"
#include "voxar_run.h"

namespace voxar::host {
namespace {

using testing::Outcome;
using testing::RunVoxar;

TEST(VoxarBinary, ABadScriptLineStopsTheRunBeforeItStartsNamingTheLine) {
    testing::ScratchFolder folder;
    for (const char* line : testing::kBadScriptLines) {
        testing::WriteFile(folder.file("s.txt"),
                           std::string("# start\nwait 1\n") + line + "\nshot early.png\n");
        Outcome o = RunVoxar(folder, "--headless --script s.txt --wav out.wav");
        EXPECT_EQ(o.status, 2) << line;
        EXPECT_NE(o.err.find("line 3"), std::string::npos) << line << ": " << o.err;
        EXPECT_FALSE(testing::ReadFile(folder.file("out.wav")).has_value()) << line;
    }
}

TEST(VoxarBinary, BadOptionsAndMissingFilesEndWithStatusTwo) {
    testing::ScratchFolder folder;
    testing::WriteFile(folder.file("s.txt"), "quit\n");
    for (const char* arguments :
         {"--bogus", "--headless --script s.txt --xms-kb 70000", "--headless --script missing.txt",
          "--headless --script s.txt --wav no/such/folder/a.wav",
          "--headless --script s.txt --opl-log no/such/folder/a.log",
          "--headless --script s.txt --drive X=no/such/folder"}) {
        Outcome o = RunVoxar(folder, arguments);
        EXPECT_EQ(o.status, 2) << arguments;
        EXPECT_FALSE(o.err.empty()) << arguments;
    }
    Outcome version = RunVoxar(folder, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("voxar"), std::string::npos);
}

// Two outputs into one file, or one over the script, are refused before anything is written.
TEST(VoxarBinary, OutputsThatAreOneFileOrTheScriptAreRefused) {
    testing::ScratchFolder folder;
    testing::WriteFile(folder.file("s.txt"), "wait 2\nquit\n");
    testing::WriteFile(folder.file("shot.txt"), "wait 2\nshot out.wav\nquit\n");
    std::filesystem::create_symlink("out.wav", folder.file("link.wav"));
    std::filesystem::create_directory(folder.file("sub"));
    const char* cases[] = {
        "--headless --script s.txt --wav out.wav --opl-log out.wav",
        "--headless --script s.txt --wav link.wav --opl-log out.wav",
        "--headless --script s.txt --wav sub/../out.wav --opl-log ./out.wav",
        "--headless --script s.txt --wav s.txt",
        "--headless --script s.txt --opl-log ./s.txt",
        "--headless --script shot.txt --wav out.wav",  // the shot would replace the capture
    };
    for (const char* arguments : cases) {
        Outcome o = RunVoxar(folder, arguments);
        EXPECT_EQ(o.status, 2) << arguments;
        EXPECT_NE(o.err.find("same file"), std::string::npos) << arguments << ": " << o.err;
        EXPECT_EQ(testing::ReadFile(folder.file("s.txt")), "wait 2\nquit\n") << arguments;
        EXPECT_FALSE(std::filesystem::exists(folder.file("out.wav"))) << arguments;
    }
}

// Inputs the run would take and then ignore end it at once with a message and status 2.
TEST(VoxarBinary, IgnoredInputsAreRefusedWithAMessage) {
    testing::ScratchFolder folder;
    testing::WriteFile(folder.file("s.txt"), "wait 2\nquit\n");
    std::filesystem::create_directory(folder.file("songs"));
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--headless --script songs", "is a folder"},
        {"--headless --script s.txt --wav ''", "--wav needs a file name"},
        {"--headless --script s.txt --opl-log ''", "--opl-log needs a file name"},
        {"--headless --script s.txt --drive Z=songs", "Z: holds the program's own file"},
    };
    for (const Case& c : cases) {
        Outcome o = RunVoxar(folder, c.arguments);
        EXPECT_EQ(o.status, 2) << c.arguments;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_EQ(o.out, "") << c.arguments;  // the program never started
    }
}

// A line of raw bytes is quoted as at most 80 printable characters.
TEST(VoxarBinary, AScriptErrorShowsTheLineAsShortPrintableText) {
    testing::ScratchFolder folder;
    const std::string lines[] = {
        std::string("\x1b]0;title\x07jump\0now", sizeof "\x1b]0;title\x07jump\0now" - 1),
        std::string(10'000'000, 'q'), "key " + std::string(100, '\x01'),
        "shot " + std::string(10'000'000, 'n'),  // the host refuses it
        "shot \x1b[2J/a.png"};                   // no such folder
    for (const std::string& line : lines) {
        testing::WriteFile(folder.file("s.txt"), "wait 1\n" + line + "\n");
        Outcome o = RunVoxar(folder, "--headless --script s.txt");
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("line 2"), std::string::npos) << o.err;
        EXPECT_LT(o.err.size(), 200u);
        for (char c : o.err) {
            ASSERT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\n') << int{c};
        }
    }
}

// No display: the text-mode start runs, then the run ends with status 1 and what to do, where it
// would show the picture or wait for a key that cannot come.
TEST(VoxarBinary, WithoutADisplayTheRunEndsWithStatusOneSayingWhatToDo) {
    testing::ScratchFolder folder;
    struct Case {
        const char* arguments;
        const char* last_text;  // the program's text-mode output before the end
    };
    const Case cases[] = {
        {"", "Initialising REAL FLAT MODE memory manager."},
        {"--xms-kb 1", "[O]K  [C]ANCEL"},  // a prompt in text mode
    };
    for (const Case& c : cases) {
        // A stuck run is ended by the timeout with status 124, which the test reports.
        Outcome o =
            RunVoxar(folder, c.arguments,
                     "unset DISPLAY WAYLAND_DISPLAY; export SDL_AUDIODRIVER=dummy", "timeout 120");
        EXPECT_EQ(o.status, 1) << c.arguments << ": " << o.err;
        EXPECT_NE(o.err.find("no window"), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_NE(o.err.find("--headless --script FILE"), std::string::npos) << o.err;
        EXPECT_NE(o.out.find(c.last_text), std::string::npos) << c.arguments << ": " << o.out;
    }
}

TEST(VoxarBinary, TheSameScriptGivesByteIdenticalFiles) {
    const std::string script =
        "shot start.png\nwait 2\nshot two.png\nclick 10 10\ntype hello\nwait idle\n"
        "shot idle.png\nquit\n";
    const char* outputs[] = {"start.png", "run.wav", "run.log"};
    testing::ScratchFolder first, second;
    Outcome runs[2];
    for (int i = 0; i < 2; ++i) {
        const testing::ScratchFolder& folder = i == 0 ? first : second;
        testing::WriteFile(folder.file("s.txt"), script);
        runs[i] = RunVoxar(folder, "--headless --script s.txt --wav run.wav --opl-log run.log");
    }
    EXPECT_EQ(runs[0].status, runs[1].status);
    EXPECT_EQ(runs[0].out, runs[1].out);
    for (const char* name : outputs) {
        auto a = testing::ReadFile(first.file(name));
        ASSERT_TRUE(a.has_value()) << name;
        EXPECT_EQ(a, testing::ReadFile(second.file(name))) << name;
    }
    // Shots the program lived long enough to reach must agree as well.
    for (const char* name : {"two.png", "idle.png"})
        EXPECT_EQ(testing::ReadFile(first.file(name)), testing::ReadFile(second.file(name)))
            << name;
    auto start = testing::ReadPng(first.file("start.png"));
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->width, 320u);
    EXPECT_EQ(start->height, 200u);
}

}  // namespace
}  // namespace voxar::host

// Host options: what a good command line sets, and which ones end with exit status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "test_files.h"

namespace voxar::host {
namespace {

// What one call to the parser returned, together with the text it sent to each stream.
struct Outcome {
    ParsedOptions parsed;
    std::string out, err;
};

// Runs the parser as a program named voxar, version 1.2.3. The argument pointers borrow from
// `args`, which outlives the call. No null pointer ends the array, so the parser has to go by the
// count, which includes the program name.
Outcome Parse(const std::vector<std::string>& args, bool machine_options = true) {
    std::vector<const char*> argv = {"voxar"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    Outcome o;
    o.parsed = ParseHostOptions(static_cast<int>(argv.size()), argv.data(),
                                {"voxar", "1.2.3", machine_options}, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

TEST(HostOptions, AGoodCommandLineSetsEveryOptionAndTheMachine) {
    testing::ScratchFolder folder;
    // A drive must name a folder that exists, hence the scratch folder. Its letter is given in
    // lower case and looked up below as 'D', so letters are stored in upper case.
    Outcome o = Parse({"--headless", "--script", "s.txt", "--wav", "a.wav", "--opl-log", "b.log",
                       "--xms-kb", "144", "--no-mouse", "--drive", "d=" + folder.path().string(),
                       "--drive", "E=/"});
    ASSERT_TRUE(o.parsed.options.has_value()) << o.err;
    const HostOptions& h = *o.parsed.options;
    EXPECT_TRUE(h.headless);
    EXPECT_EQ(h.script_path, "s.txt");
    EXPECT_EQ(h.wav_path, "a.wav");
    EXPECT_EQ(h.opl_log_path, "b.log");
    EXPECT_EQ(h.xms_kb, 144u);
    EXPECT_TRUE(h.no_mouse);
    // Fatal, since at() on a missing letter would throw instead of reporting a plain failure.
    ASSERT_EQ(h.drives.size(), 2u);
    EXPECT_EQ(h.drives.at('D'), folder.path().string());
    EXPECT_EQ(h.drives.at('E'), "/");

    // Second half of the path: the parsed options become the machine's configuration. The mouse
    // flag changes sense on the way, no_mouse true giving mouse_driver false.
    pc::PcConfig config = ApplyMachineOptions(h);
    EXPECT_EQ(config.xms_free_kb, 144u);
    EXPECT_FALSE(config.mouse_driver);
    EXPECT_EQ(config.drives, h.drives);
}

TEST(HostOptions, DefaultsMatchAnUnconfiguredMachine) {
    // Only the program name is passed, so the count is 1 and what is checked below comes from the
    // defaults.
    Outcome o = Parse({});
    ASSERT_TRUE(o.parsed.options.has_value());
    EXPECT_FALSE(o.parsed.options->headless);
    pc::PcConfig config = ApplyMachineOptions(*o.parsed.options);
    EXPECT_EQ(config.xms_free_kb, 16384u);
    EXPECT_TRUE(config.mouse_driver);
    EXPECT_TRUE(config.drives.empty());
}

TEST(HostOptions, BadCommandLinesEndWithStatusTwoAndAMessage) {
    // The memory sizes 0 and 65536 bracket the accepted range from outside. D and d count as the
    // same drive, so giving both is a duplicate even though the text differs. C is refused
    // although its folder exists.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"stray"},
        {"--xms-kb", "0"},
        {"--xms-kb", "65536"},
        {"--xms-kb", "lots"},
        {"--xms-kb"},
        {"--drive", "D"},
        {"--drive", "DD=/"},
        {"--drive", "1=/"},
        {"--drive", "C=/"},
        {"--drive", "D=/", "--drive", "d=/"},
        {"--drive", "Q=/no/such/folder/anywhere"},
        {"--script", "s.txt"},  // a script only drives the headless frontend
        {"--wav", "a.wav"},
        {"--headless"},  // and the headless frontend needs one
    };
    for (const auto& args : bad) {
        Outcome o = Parse(args);
        // Labels a failure with at most the first two words, enough to tell most rows apart. The
        // size check keeps one-word rows from reading past the end.
        std::string shown = args.front() + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_FALSE(o.parsed.options.has_value()) << shown;
        EXPECT_EQ(o.parsed.exit_status, kUsageErrorStatus) << shown;
        EXPECT_FALSE(o.err.empty()) << shown;
    }
}

// Inputs that would be taken and then ignored, or outputs that would overwrite each other or the
// script: each refused with a message that says why.
TEST(HostOptions, FilesThatCannotServeAreRefusedSayingWhy) {
    testing::ScratchFolder folder;
    const std::string dir = folder.path().string();
    testing::WriteFile(folder.file("s.txt"), "quit\n");
    // The link's text is relative, so it resolves within the scratch folder and names the s.txt
    // written just above. The last two "same file" rows depend on that.
    std::filesystem::create_symlink("s.txt", folder.file("link.txt"));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Two paths can clash without being spelled alike. The row with "/../" leaves the folder and
    // comes back to the same x, which does not exist yet, so the comparison has to work for files
    // still to be created. The link rows clash only once the link is followed, tried with the
    // script on either side.
    const Case cases[] = {
        {{"--headless", "--script", dir}, "is a folder"},
        {{"--headless", "--script", ""}, "--script needs a file name"},
        {{"--headless", "--script", "s.txt", "--wav", ""}, "--wav needs a file name"},
        {{"--headless", "--script", "s.txt", "--opl-log", ""}, "--opl-log needs a file name"},
        {{"--headless", "--script", "s.txt", "--wav", "x", "--opl-log", "x"}, "same file"},
        {{"--headless", "--script", "s.txt", "--wav", folder.file("x"), "--opl-log",
          dir + "/../" + folder.path().filename().string() + "/x"},
         "same file"},
        {{"--headless", "--script", folder.file("s.txt"), "--wav", folder.file("link.txt")},
         "same file"},
        {{"--headless", "--script", folder.file("link.txt"), "--opl-log", folder.file("s.txt")},
         "same file"},
        {{"--drive", "Z=" + dir}, "program's own file"},
        {{"--drive", "z=" + dir}, "program's own file"},
    };
    for (const Case& c : cases) {
        // Built by hand rather than through Parse, because the program description needs a fourth
        // value here: 'Z', the letter the two --drive rows collide with in either case.
        std::vector<const char*> argv = {"voxar"};
        for (const std::string& a : c.args)
            argv.push_back(a.c_str());
        std::ostringstream out, err;
        ParsedOptions parsed = ParseHostOptions(static_cast<int>(argv.size()), argv.data(),
                                                {"voxar", "1", true, 'Z'}, out, err);
        std::string shown = c.args.back();
        EXPECT_FALSE(parsed.options.has_value()) << shown;
        EXPECT_EQ(parsed.exit_status, kUsageErrorStatus) << shown;
        // The reason is matched as a part of the message, so the wording around it may change
        // freely.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << shown << ": " << err.str();
    }
}

TEST(HostOptions, HelpAndVersionEndAtOnceWithStatusZero) {
    // No options come back although nothing went wrong. A caller therefore has to take the exit
    // status from the result and not treat missing options as an error.
    Outcome help = Parse({"--help"});
    EXPECT_FALSE(help.parsed.options.has_value());
    EXPECT_EQ(help.parsed.exit_status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--xms-kb"), std::string::npos);

    Outcome version = Parse({"--version"});
    EXPECT_FALSE(version.parsed.options.has_value());
    EXPECT_EQ(version.parsed.exit_status, 0);
    // The version printed is the one Parse handed in.
    EXPECT_NE(version.out.find("1.2.3"), std::string::npos);
}

TEST(HostOptions, ThePlayerTakesOnlyTheHeadlessOptions) {
    // The false argument turns the machine options off. The headless ones must still be accepted.
    EXPECT_TRUE(Parse({"--headless", "--script", "s", "--wav", "w"}, false).parsed.options);
    // Both options refused here are accepted in the first test, where machine options are on, so
    // the flag alone makes the difference.
    Outcome o = Parse({"--xms-kb", "100"}, false);
    EXPECT_EQ(o.parsed.exit_status, kUsageErrorStatus);
    EXPECT_EQ(Parse({"--no-mouse"}, false).parsed.exit_status, kUsageErrorStatus);
}

}  // namespace
}  // namespace voxar::host

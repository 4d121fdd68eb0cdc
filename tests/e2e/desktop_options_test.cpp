/*
 * Feeds command lines to the host's option parser and checks the window and audio settings that
 * come out: the defaults, a full set of changed values, refused values and the help text. The
 * helper builds an argument vector as main would get it and captures what the parser prints.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/host_options.h"

namespace voxar::host {
namespace {

ParsedOptions Parse(std::vector<std::string> words, std::string* help = nullptr) {
    words.insert(words.begin(), "voxar");
    // These pointers refer into `words`, so the program name has to be inserted before they are
    // taken and the vector left alone afterwards.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    std::ostringstream out, err;
    ParsedOptions parsed = ParseHostOptions(static_cast<int>(argv.size()), argv.data(),
                                            {"voxar", "0", true}, out, err);
    if (help) *help = out.str();
    return parsed;
}

TEST(DesktopOptions, WindowAndAudioSettings) {
    ParsedOptions defaults = Parse({});
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->scale, 3);
    EXPECT_FALSE(defaults.options->fullscreen);
    EXPECT_FALSE(defaults.options->square_pixels);
    EXPECT_EQ(defaults.options->audio_latency_ms, 30);

    ParsedOptions set =
        Parse({"--scale", "2", "--fullscreen", "--square-pixels", "--audio-latency", "80"});
    ASSERT_TRUE(set.options);
    EXPECT_EQ(set.options->scale, 2);
    EXPECT_TRUE(set.options->fullscreen);
    EXPECT_TRUE(set.options->square_pixels);
    EXPECT_EQ(set.options->audio_latency_ms, 80);

    // The first entry spells out its type because the list's element type is deduced from it; the
    // bare inner braces then convert to it.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--scale", "0"}, {"--scale", "x"}, {"--audio-latency", "5"}}) {
        ParsedOptions p = Parse(bad);
        EXPECT_FALSE(p.options) << bad[0] << " " << bad[1];
        EXPECT_EQ(p.exit_status, kUsageErrorStatus);
    }

    std::string help;
    Parse({"--help"}, &help);
    for (const char* name : {"--scale", "--fullscreen", "--square-pixels", "--audio-latency"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace voxar::host

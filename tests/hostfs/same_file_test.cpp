// Two spellings of one host file, and two files that only look alike.
#include "hostfs/same_file.h"

#include <gtest/gtest.h>

#include "scratch.h"

namespace voxar::hostfs {
namespace {

namespace fs = std::filesystem;

// Each case joins its two names to the scratch folder as plain text, so "sub/../a.wav" reaches
// SameFile with its dots still in it.
TEST(SameFile, ComparesTheFilesThePathsResolveTo) {
    testing::Scratch scratch;
    fs::create_directory(scratch / "sub");
    // Both files hold the same single byte, so a comparison by contents would wrongly call a.wav
    // and b.wav one file.
    testing::Write(scratch / "a.wav", "a");
    testing::Write(scratch / "b.wav", "a");
    // A relative link target is resolved from the folder that holds the link, so this works
    // whatever the working directory is.
    fs::create_symlink("a.wav", scratch / "link.wav");
    fs::create_hard_link(scratch / "a.wav", scratch / "hard.wav");
    // The target must never be created here: the dangling case needs a link whose end does not
    // exist.
    fs::create_symlink("missing.log", scratch / "dangling.log");
    fs::create_directory_symlink("sub", scratch / "sub-link");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"a.wav", "a.wav", true},
        {"a.wav", "sub/../a.wav", true},
        {"a.wav", "link.wav", true},
        {"a.wav", "hard.wav", true},
        {"new.wav", "sub/../new.wav", true},        // neither exists yet
        {"sub/new.wav", "sub-link/new.wav", true},  // through a linked folder
        {"dangling.log", "missing.log", true},      // the link would create that file
        {"a.wav", "b.wav", false},                  // equal contents, two files
        {"new.wav", "new.log", false},
        {"a.wav", "new.wav", false},
        {"sub/new.wav", "new.wav", false},
    };
    for (const Case& c : cases) {
        // Each pair is asked in both orders, because the answer must not depend on which path
        // comes first.
        EXPECT_EQ(SameFile(scratch / c.a, scratch / c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameFile(scratch / c.b, scratch / c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST(SameFile, OnlyAFileReplacedAsAWholeCannotBeShared) {
    testing::Scratch scratch;
    testing::Write(scratch / "a.wav", "a");
    fs::create_symlink("a.wav", scratch / "link.wav");
    struct Case {
        fs::path a, b;
        bool shared;
    };
    // Full paths are used because /dev/null lies outside the scratch folder.
    const Case cases[] = {
        {scratch / "a.wav", scratch / "link.wav", true},
        {scratch / "new.log", scratch / "new.log", true},
        {"/dev/null", "/dev/null", false},  // written in place: both may go there
        {scratch / "a.wav", scratch / "new.log", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShareOneFile(c.a, c.b), c.shared) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace voxar::hostfs

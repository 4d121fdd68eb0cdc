// The program's own path, read from the end of its environment block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"
#include "ui/program_path.h"

namespace voxar::ui {
namespace {

TEST(ProgramPath, FollowsTheEnvironmentStrings) {
    struct Case {
        std::vector<std::string> environment;
        std::string path;
    };
    for (const Case& c :
         {Case{{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\;C:\\DOS"}, "Z:\\VOXAR2_4.EXE"},
          Case{{}, "C:\\TOOLS\\VOXAR2_4.EXE"}, Case{{"A=1"}, "D:\\V.EXE"}}) {
        pc::PcConfig config;
        config.environment = c.environment;
        config.program_path = c.path;
        pc::Pc pc(config);
        EXPECT_EQ(ProgramPath(pc), c.path) << c.environment.size() << " strings";
    }
}

}  // namespace
}  // namespace voxar::ui

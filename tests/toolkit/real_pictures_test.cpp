// The picture loader on the program's real image, as the artwork generator builds it: both
// blocks are read to the last byte of the file, without a DOS error.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit_test_support.h"
#include "ui/pictures.h"
#include "ui/program_image/program_image.h"

namespace voxar::ui {
namespace {

TEST(RealPictures, LoadToTheEndOfTheImage) {
    const auto image = ProgramImage();
    pc::Pc pc(testing::ImageConfig({image.begin(), image.end()}));
    state::AppState state;
    testing::InstallErrorReport(state);
    std::vector<testing::InterruptCall> calls;
    testing::TraceInterrupt(pc, calls, 0x21);
    LoadPictures(pc, state, kPictureOffset);
    EXPECT_EQ(state.StatusMessage, "");

    uint32_t bytes_asked = 0;
    for (const auto& call : calls)
        if (call.ax >> 8 == 0x3F) bytes_asked += call.cx;
    // The two length fields plus headers and palettes cover the file exactly, trailers included.
    EXPECT_EQ(bytes_asked, image.size() - kPictureOffset);

    for (size_t i = 0; i < 768; ++i)
        ASSERT_EQ(pc.vga().palette()[i], state.PaletteShadow[i]) << i;
    EXPECT_NE(testing::ReadSurface(pc, state.MainPictureSegment),
              testing::ReadSurface(pc, state.WidgetPictureSegment));
}

}  // namespace
}  // namespace voxar::ui

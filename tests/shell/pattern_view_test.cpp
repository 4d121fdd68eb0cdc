// The play screens' pattern view on a machine of its own: the pattern of the current position
// drawn around the player's row into the back buffer, then lines 131..200 copied to the screen
// in one piece; FirstVisibleTrack brought within the song's tracks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "machine/far_memory.h"
#include "pc/pc.h"
#include "screen_text.h"
#include "screens/pattern_window.h"
#include "song/song_model.h"
#include "state/app_state.h"

namespace voxar::shell::testing {
namespace {

constexpr uint32_t kScreenBase = 0xA0000;

struct PatternView : ::testing::Test {
    PatternView() {
        pc.cpu().load_flat_segment_limits();
        state.Memory.SongAddress = pc::Memory::kExtendedBase;
        state.Memory.PatternAreaAddress = pc::Memory::kExtendedBase + song::kSongAreaSize;
        state.Memory.ExtendedBlockSize = 3072;
        state.MaxPatterns = 256;
        state.PatternCount = 4;
        // A screen of every colour, copied to the back buffer as the play screen does first.
        for (uint32_t i = 0; i < 64000; ++i)
            pc.memory().write8(kScreenBase + i, static_cast<uint8_t>(i % 239 + 13));
        machine::FarCopyDwords(pc, state::segments::kScreen, 0, state.BackBufferSegment, 0, 16000);
    }
    void song(int tracks) {
        state.TrackCount = static_cast<int16_t>(tracks);
        // Position 1 plays pattern 2; each track's cell on row r: C-4 with instrument track + 1.
        pc.memory().write8(state.Memory.SongAddress + 20 + 1, 2);
        for (uint32_t r = 0; r < 64; ++r)
            for (uint32_t t = 0; t < static_cast<uint32_t>(tracks); ++t)
                song::WriteCell(pc, state, 2, r, t,
                                {0x41, static_cast<uint8_t>(t + 1), 0x0B, static_cast<uint8_t>(r)});
    }
    Screen screen() const { return ScreenOf(pc); }
    Screen back_buffer() const {
        auto view = pc.memory().view(static_cast<uint32_t>(state.BackBufferSegment) << 4, 64000);
        return Screen(view.begin(), view.end());
    }
    pc::Pc pc;
    state::AppState state;
};

std::string CellText(const Screen& s, int k, int column) {
    return TextAt(s, 16 + 36 * column, 131 + 6 * k, 8, 1, 12);
}

TEST_F(PatternView, DrawsTheCurrentPositionsPatternAroundThePlayersRow) {
    song(3);
    state.CurrentPosition = 1;
    state.CurrentRow = 20;
    const Screen before = screen();
    screens::DrawPatternView(pc, state);
    EXPECT_EQ(state.CurrentPattern, 2);
    const Screen after = screen();
    EXPECT_EQ(TextAt(after, 4, 161, 2, 1, 12), "20");
    EXPECT_EQ(TextAt(after, 4, 131, 2, 1, 12), "15");
    EXPECT_EQ(TextAt(after, 4, 191, 2, 1, 12), "25");
    EXPECT_EQ(CellText(after, 5, 0), "C-4 1B14");
    EXPECT_EQ(CellText(after, 5, 2), "C-4 3B14");
    EXPECT_EQ(CellText(after, 0, 1), "C-4 2B0F");
    EXPECT_EQ(CellText(after, 5, 3), "        ");  // 3 tracks: columns 3..7 stay empty
    // Above the window nothing changed; from line 131 on the screen is the back buffer's copy,
    // which kept the screen's pixels outside the window's columns.
    const Screen back = back_buffer();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const size_t i = static_cast<size_t>(y * 320 + x);
            if (y < 131) {
                ASSERT_EQ(after[i], before[i]) << x << "," << y;
            } else {
                ASSERT_EQ(after[i], back[i]) << x << "," << y;
            }
        }
    for (int y = 131; y < 200; ++y)
        for (int x : {0, 3, 300, 319})
            EXPECT_EQ(after[static_cast<size_t>(y * 320 + x)],
                      before[static_cast<size_t>(y * 320 + x)]);
}

TEST_F(PatternView, RowsBeyondThePatternStayEmpty) {
    song(1);
    state.CurrentPosition = 1;
    for (int row : {0, 2, 61, 63}) {
        state.CurrentRow = static_cast<int16_t>(row);
        screens::DrawPatternView(pc, state);
        const Screen s = screen();
        for (int k = 0; k < 11; ++k) {
            const int shown = row - 5 + k;
            char number[4];
            std::snprintf(number, sizeof number, "%02d", shown);
            EXPECT_EQ(TextAt(s, 4, 131 + 6 * k, 2, 1, 12),
                      shown >= 0 && shown <= 63 ? std::string(number) : "  ")
                << row << " " << k;
        }
    }
}

TEST_F(PatternView, FirstVisibleTrackIsKeptWithinTheSongsTracks) {
    struct Case {
        int tracks, first_before, first_after;
    };
    for (const Case c :
         {Case{12, 4, 4}, Case{12, 2, 2}, Case{4, 4, 0}, Case{10, 4, 2}, Case{8, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.tracks) + " tracks from " + std::to_string(c.first_before));
        song(c.tracks);
        state.CurrentPosition = 1;
        state.CurrentRow = 0;
        state.FirstVisibleTrack = static_cast<int16_t>(c.first_before);
        screens::DrawPatternView(pc, state);
        EXPECT_EQ(state.FirstVisibleTrack, c.first_after);
        const Screen s = screen();
        for (int column = 0; column < 8; ++column) {
            const int track = c.first_after + column;
            const std::string expected =
                track < c.tracks ? std::string("C-4 ") + "0123456789ABC"[track + 1] + "B00"
                                 : "        ";
            EXPECT_EQ(CellText(s, 5, column), expected) << column;
        }
    }
}

}  // namespace
}  // namespace voxar::shell::testing

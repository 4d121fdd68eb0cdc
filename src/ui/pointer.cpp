/*
 * Puts the pointer on the screen and takes it off again, with the covered pixels kept in
 * PointerImage in between. LoadPointerShape has to run before the first whole arrow is drawn.
 * There is one save area, so a DrawPointer must be undone by RemovePointer before the next one,
 * and with the same position: both use it to choose between arrow and single pixel.
 */
#include "ui/pointer.h"

#include <array>
#include <string_view>

#include "machine/far_memory.h"
#include "machine/rectangles.h"
#include "ui/work_buffers.h"

namespace voxar::ui {

namespace {

constexpr uint16_t kScreenPitch = 320;
constexpr uint8_t kDrawn = 0xFF;

constexpr std::array<std::string_view, kPointerHeight> kArrow = {
    "#.......", "##......", "###.....", "####....", "#####...", "######..",
    "#######.", "########", "######..", "######..", "##...##.",
};

// At the last position that fits, x = 312 covers columns 312..319 and y = 189 covers rows
// 189..199.
bool FitsWhole(int16_t x, int16_t y) {
    return x < kPointerFullBelowX && y < kPointerFullBelowY;
}

// Computed as int and then narrowed: (319, 199) gives 63999, beyond int16_t but within uint16_t.
uint16_t ScreenOffset(int16_t x, int16_t y) {
    return static_cast<uint16_t>(y * kScreenPitch + x);
}

}  // namespace

void LoadPointerShape(state::AppState& state) {
    for (size_t row = 0; row < kPointerHeight; ++row)
        for (size_t column = 0; column < kPointerWidth; ++column)
            state.PointerImage[kPointerShapeStart + row * kPointerWidth + column] =
                kArrow[row][column] == '#' ? kDrawn : 0;
}

void DrawPointer(pc::Machine& pc, state::AppState& state, int16_t x, int16_t y) {
    const uint16_t at = ScreenOffset(x, y);
    if (!FitsWhole(x, y)) {
        state.PointerImage[0] =
            static_cast<uint8_t>(machine::FarReadByte(pc, state::segments::kScreen, at));
        machine::FarWriteByte(pc, state::segments::kScreen, at, kPointerColour);
        return;
    }
    // The rectangle operations work on conventional memory: stage the shape there, grab the
    // covered rectangle next to it and keep the copy in PointerImage.
    for (size_t i = kPointerShapeStart; i < state.PointerImage.size(); ++i)
        machine::FarWriteByte(pc, work::kSegment, static_cast<uint16_t>(work::kPointerImage + i),
                              state.PointerImage[i]);
    // The grab has to precede the drawing, or the arrow itself would be saved as background.
    machine::GrabRect(pc, state::segments::kScreen, at, work::kSegment, work::kPointerSaveUnder,
                      kPointerWidth, kPointerHeight, kScreenPitch);
    // A shape byte of FFh turns colour 12 into 255, while a 0 leaves it at 12.
    machine::OrPutRect(pc, work::kSegment, work::kPointerShape, state::segments::kScreen, at,
                       kPointerWidth, kPointerHeight, kScreenPitch);
    // Kept in the state so that RemovePointer does not depend on the work buffer staying untouched
    // between the calls.
    for (size_t i = 0; i < kPointerShapeStart; ++i)
        state.PointerImage[i] = static_cast<uint8_t>(machine::FarReadByte(
            pc, work::kSegment, static_cast<uint16_t>(work::kPointerSaveUnder + i)));
}

void RemovePointer(pc::Machine& pc, const state::AppState& state, int16_t x, int16_t y) {
    const uint16_t at = ScreenOffset(x, y);
    if (!FitsWhole(x, y)) {
        machine::FarWriteByte(pc, state::segments::kScreen, at, state.PointerImage[0]);
        return;
    }
    for (size_t i = 0; i < kPointerShapeStart; ++i)
        machine::FarWriteByte(pc, work::kSegment,
                              static_cast<uint16_t>(work::kPointerSaveUnder + i),
                              state.PointerImage[i]);
    machine::PutRect(pc, work::kSegment, work::kPointerSaveUnder, state::segments::kScreen, at,
                     kPointerWidth, kPointerHeight, kScreenPitch);
}

}  // namespace voxar::ui

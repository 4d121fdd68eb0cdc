#include "screens/settings_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "machine/rectangles.h"
#include "ui/auto_repeat.h"
#include "ui/events.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::screens {

namespace layout = ui::layout;

namespace {

constexpr uint16_t kScreen = state::segments::kScreen;
constexpr uint16_t kPitch = layout::kScreenWidth;

// The cells with a function: column 0, rows 0 and 1.
constexpr int kPortRow = 0;
constexpr int kSpeedRow = 1;

uint16_t Offset(layout::Point p) {
    return static_cast<uint16_t>(p.y * kPitch + p.x);
}

void DrawLabel(pc::Machine& pc, int row, const char* label) {
    const layout::Point p = layout::SettingsLabel(0, row);
    ui::DrawText(pc, label, static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y),
                 layout::colour::kDirectory, 1, kScreen);
}

// Three upper-case hexadecimal digits in the row's value box.
void ShowValue(pc::Machine& pc, int row, uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%03X", static_cast<unsigned>(value));
    const layout::Rect box = layout::SettingsValueBox(0, row);
    machine::FillRect(pc, kScreen, Offset(box.origin()), static_cast<uint16_t>(box.width()),
                      static_cast<uint16_t>(box.height()), kPitch, layout::colour::kBackground);
    ui::DrawText(pc, text, static_cast<uint16_t>(box.left), static_cast<uint16_t>(box.top),
                 layout::colour::kText, 1, kScreen);
}

void ShowPort(pc::Machine& pc, const state::AppState& state) {
    ShowValue(pc, kPortRow, state.SoundBlasterPort);
}

// SPEED shows the divisor in steps of 16: 428Fh as 428.
void ShowSpeed(pc::Machine& pc, const state::AppState& state) {
    ShowValue(pc, kSpeedRow, static_cast<uint16_t>(state.TimerDivisor >> 4));
}

// One step of the arrow and the redraw of its value.
void Step(pc::Machine& pc, state::AppState& state, int row, int arrow) {
    const bool up = arrow == layout::kArrowUp;
    if (row == kPortRow) {
        const int port =
            state.SoundBlasterPort + (up ? kSoundBlasterPortStep : -kSoundBlasterPortStep);
        state.SoundBlasterPort = static_cast<uint16_t>(
            std::clamp<int>(port, kSoundBlasterPortLowest, kSoundBlasterPortHighest));
        ShowPort(pc, state);
        return;
    }
    if (up && state.TimerDivisor <= kTimerDivisorHighestBeforeUp)
        state.TimerDivisor = static_cast<uint16_t>(state.TimerDivisor + kTimerDivisorStep);
    if (!up && state.TimerDivisor >= kTimerDivisorLowestBeforeDown)
        state.TimerDivisor = static_cast<uint16_t>(state.TimerDivisor - kTimerDivisorStep);
    ShowSpeed(pc, state);
}

// The arrow under the pointer, if it is one of the four with a function, steps (and repeats
// while the left button stays held). The other arrows of the grid do nothing.
void ActOnArrow(pc::Machine& pc, state::AppState& state) {
    for (int column = 0; column < layout::kSettingsColumns; ++column)
        for (int row = 0; row < layout::kSettingsRows; ++row)
            for (int arrow : {layout::kArrowUp, layout::kArrowDown}) {
                if (!layout::SettingsArrow(column, row, arrow).contains(state.MouseX, state.MouseY))
                    continue;
                if (column != 0 || (row != kPortRow && row != kSpeedRow)) return;
                Step(pc, state, row, arrow);
                ui::RepeatWhileHeld(pc, state, [&] { Step(pc, state, row, arrow); });
                return;
            }
}

}  // namespace

void ShowSettingsPanel(pc::Machine& pc, state::AppState& state) {
    const layout::WidgetArea& panel = layout::kSettingsPanel;
    const layout::Rect screen = panel.onScreen();
    const auto width = static_cast<uint16_t>(screen.width());
    const auto height = static_cast<uint16_t>(screen.height());
    machine::CopyRect(pc, state.WidgetPictureSegment, Offset(panel.source.origin()), kScreen,
                      Offset(screen.origin()), width, height, kPitch);
    DrawLabel(pc, kPortRow, "SBPORT");
    DrawLabel(pc, kSpeedRow, "SPEED");
    ShowPort(pc, state);
    ShowSpeed(pc, state);

    for (;;) {
        uint16_t event = 0;
        std::string key;
        ui::PollEvent(pc, state, event, key);
        if (event == ui::kEventRightClick) break;
        // A left click, Home, Escape and a letter key all act on the arrow under the pointer.
        ActOnArrow(pc, state);
    }
    machine::CopyRect(pc, state.MainPictureSegment, Offset(screen.origin()), kScreen,
                      Offset(screen.origin()), width, height, kPitch);
}

}  // namespace voxar::screens

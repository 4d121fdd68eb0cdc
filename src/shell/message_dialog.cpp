/*
 * Draws a modal window by copying a ready-made picture over the screen, writes a title and wrapped
 * message on it, and polls until a key or click gives an answer. The covered pixels wait in the
 * program's data segment and go back before the answer is returned. There is one save area, so a
 * second window must not open before the first has closed. The quit confirmation ends the program
 * only on the OK answer.
 */
#include "shell/message_dialog.h"

#include <string>

#include "machine/dos_text.h"
#include "machine/memory_manager.h"
#include "machine/rectangles.h"
#include "machine/trim_blanks.h"
#include "machine/video_mode.h"
#include "ui/events.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::shell {

namespace layout = ui::layout;

namespace {

// What the window covers is kept in the program's data segment while it is open.
constexpr uint16_t kSavedScreenOffset = 0x1000;
// An area of 124 x 81 takes 10044 bytes and ends at offset 14140 (373Ch), below 4000h, where the
// file selector's saved screen starts.
static_assert(kSavedScreenOffset + 124 * 81 <= 0xFFFF);

uint16_t ScreenOffset(int x, int y) {
    return static_cast<uint16_t>(y * 320 + x);
}

void DrawCentred(pc::Machine& pc, std::string_view text, int y) {
    // Each character moves the start 4 pixels left, so 13 characters begin 52 pixels left of the
    // centre.
    ui::DrawText(pc, text,
                 static_cast<uint16_t>(layout::kDialogCentreX - 4 * static_cast<int>(text.size())),
                 static_cast<uint16_t>(y), layout::colour::kText, layout::kDialogTextScale,
                 state::segments::kScreen);
}

}  // namespace

uint16_t MessageDialog(pc::Machine& pc, state::AppState& state, std::string_view title,
                       std::string_view message) {
    const layout::WidgetArea& window = layout::kDialogWindow;
    const layout::Rect screen = window.onScreen();
    const auto width = static_cast<uint16_t>(screen.width());
    const auto height = static_cast<uint16_t>(screen.height());
    // Saving must come before the window picture is copied, or the restore would bring back the
    // window itself.
    machine::GrabRect(pc, state::segments::kScreen, ScreenOffset(screen.left, screen.top),
                      state::segments::kProgramData, kSavedScreenOffset, width, height, 320);
    machine::CopyRect(pc, state.WidgetPictureSegment,
                      ScreenOffset(window.source.left, window.source.top), state::segments::kScreen,
                      ScreenOffset(screen.left, screen.top), width, height, 320);

    DrawCentred(pc, title, layout::kDialogTitleY);
    // n + 1 lines of 15 characters, n the length / 15 rounded (an exact half cannot occur).
    const int n = (static_cast<int>(message.size()) + 7) / layout::kDialogLineCharacters;
    // Lines are 6 pixels apart, so n + 1 of them span 6n and start 3n above the middle. "ARE YOU
    // SURE ?" has 14 characters: n = 21 / 15 = 1, and its single visible line sits 3 pixels above
    // the middle.
    const int first_y = layout::kDialogMessageMiddleY - 3 * n;
    for (int i = 0; i <= n; ++i) {
        size_t start = static_cast<size_t>(i) * layout::kDialogLineCharacters;
        // The rounding can give one line more than the text fills; the test keeps substr from
        // starting past the end, which would throw.
        std::string_view slice =
            start < message.size() ? message.substr(start, layout::kDialogLineCharacters) : "";
        slice = machine::TrimBlanks(slice);
        if (!slice.empty()) DrawCentred(pc, slice, first_y + 6 * i);
    }

    uint16_t answer = 0;
    while (answer == 0) {
        uint16_t event = 0;
        std::string key;
        ui::PollEvent(pc, state, event, key);
        if (key == "O") answer = kAnswerOk;
        if (key == "C") answer = kAnswerCancel;
        if (event == ui::kEventLeftClick) {
            if (layout::kDialogOk.contains(state.MouseX, state.MouseY)) answer = kAnswerOk;
            if (layout::kDialogCancel.contains(state.MouseX, state.MouseY)) answer = kAnswerCancel;
        }
    }
    machine::PutRect(pc, state::segments::kProgramData, kSavedScreenOffset,
                     state::segments::kScreen, ScreenOffset(screen.left, screen.top), width, height,
                     320);
    return answer;
}

void ConfirmQuit(pc::Machine& pc, state::AppState& state) {
    if (MessageDialog(pc, state, "VOXAREL 2.4", "ARE YOU SURE ?") != kAnswerOk) return;
    // The extended memory has to be given back while the program still runs, since EndProgram does
    // not come back here.
    machine::StopFlatMemory(pc, state.Memory);
    machine::SetVideoMode(pc, 0x06);
    machine::SetVideoMode(pc, 0x03);
    machine::EndProgram(pc, 0);
}

}  // namespace voxar::shell

/*
 * Edits a line in a loop over single keys, in which three things move together: the text, its
 * characters on the screen and the cursor in pixels. Characters and cursor are erased by drawing
 * them again in the background colour, so an erase must come before the new drawing in the same
 * place.
 */
#include "ui/line_input.h"

#include "state/app_state.h"
#include "ui/keyboard.h"
#include "ui/text.h"

namespace voxar::ui {

namespace {

constexpr char kCursor = '_';
constexpr unsigned char kFirstPrintable = 32;

}  // namespace

void LineInput(pc::Machine& pc, std::string_view prompt, std::string& text, uint16_t& x, uint16_t y,
               uint16_t colour, uint16_t background, uint16_t scale, uint16_t& length) {
    constexpr uint16_t screen = state::segments::kScreen;
    const auto cell = static_cast<uint16_t>(4 * scale);
    const auto width = static_cast<uint16_t>(length * cell);
    DrawText(pc, prompt, x, y, colour, scale, screen);
    // With scale 1, a prompt of 6 characters at x = 10 and length 8, the field runs from 34 to 66.
    const auto fieldStart = static_cast<uint16_t>(x + prompt.size() * cell);
    const auto fieldEnd = static_cast<uint16_t>(fieldStart + width);
    x = fieldStart;
    length = fieldEnd;
    // A starting text longer than the field is shown in full, but nothing more is accepted until
    // Backspace brings the cursor below fieldEnd.
    int cursor = fieldStart + static_cast<int>(text.size()) * cell;
    auto at = [&cursor] { return static_cast<uint16_t>(cursor); };

    DrawText(pc, text + kCursor, fieldStart, y, colour, scale, screen);
    for (;;) {
        // Cursor and function keys send code 0 first: only that first character is looked at.
        const char key = UpperCase(WaitForKey(pc)[0]);
        if (key == keys::kBackspace) {
            cursor -= cell;
            if (cursor < fieldStart) {
                // The field was already empty, so the step back is undone.
                cursor = fieldStart;
                continue;
            }
            if (text.empty()) continue;  // a scale of 0 leaves the cursor where it was
            // The last character and the cursor behind it vanish; the cursor moves onto it.
            DrawText(pc, std::string{text.back(), kCursor}, at(), y, background, scale, screen);
            DrawText(pc, std::string(1, kCursor), at(), y, colour, scale, screen);
            // Removed last, because the erasing above still needs the character.
            text.pop_back();
        } else if (key == keys::kEscape) {
            DrawText(pc, std::string(1, kCursor), at(), y, background, scale, screen);
            text.clear();
            return;
        } else if (key == keys::kEnter) {
            DrawText(pc, std::string(1, kCursor), at(), y, background, scale, screen);
            return;
        } else if (static_cast<unsigned char>(key) >= kFirstPrintable && cursor < fieldEnd) {
            text.push_back(key);
            DrawText(pc, std::string(1, kCursor), at(), y, background, scale, screen);
            DrawText(pc, std::string{key, kCursor}, at(), y, colour, scale, screen);
            cursor += cell;
        }
    }
}

}  // namespace voxar::ui

/*
 * Prints a message as plain DOS text lines, then blocks on the BIOS keyboard until one of the
 * answer keys is pressed.
 */
#include "machine/text_dialog.h"

#include "machine/dos_text.h"
#include "machine/interrupt_call.h"
#include "machine/trim_blanks.h"

namespace voxar::machine {

namespace {

constexpr size_t kWindowColumns = 15;  // characters per line of the dialog window
constexpr uint8_t kBiosKeyboard = 0x16;
constexpr uint16_t kWaitForKey = 0x0000;
constexpr uint16_t kAnswerOk = 1;
constexpr uint16_t kAnswerCancel = 2;

uint8_t WaitForKey(pc::Machine& pc) {
    RegisterBlock r;
    r.AX = kWaitForKey;
    r.NumberOrFlags = kBiosKeyboard;
    CallInterrupt(pc, r);
    // The scan code in AH is dropped, so a key that has no character matches no answer.
    return r.AL();
}

}  // namespace

uint16_t TextModeMessageDialog(pc::Machine& pc, std::string_view title, std::string_view message) {
    PrintLine(pc, title);
    // A 32-character message gives slices at 0, 15 and 30, the last only 2 long because substr
    // stops at the end. An empty message prints no lines.
    for (size_t at = 0; at < message.size(); at += kWindowColumns) {
        std::string_view line = TrimBlanks(message.substr(at, kWindowColumns));
        if (!line.empty()) PrintLine(pc, line);
    }
    PrintLine(pc, "[O]K  [C]ANCEL");
    for (;;) {
        switch (WaitForKey(pc)) {
            case 'O':
            case 'o':
                return kAnswerOk;
            case 'C':
            case 'c':
                return kAnswerCancel;
            default:
                break;
        }
    }
}

}  // namespace voxar::machine

#pragma once
// The file selector run as the program runs it: on a headless Pc with the program's own pictures,
// the main picture on the screen and the mouse reset, in a host folder mapped as drive D: (and
// other folders as further drives), with clicks and keys given in script parts.
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/parts_run.h"
#include "pc/pc.h"
#include "shell/screen_text.h"
#include "state/app_state.h"
#include "toolkit_test_support.h"

namespace voxar::ui::testing {

using shell::testing::Screen;
using shell::testing::TextAt;

// Script lines: a click at a screen pixel, then the pointer parked in the bottom-right corner
// (one pixel there, away from the window), each followed by a wait until the program polls for
// input again.
std::string ClickAt(int x, int y);
std::string ClickRow(int row);
std::string ClickDriveLetter(char letter);           // G..L
std::string TypeKeys(const std::string& text);       // then the wait
std::string PressKey(const std::string& scriptKey);  // "enter", "esc", "backspace"
// The window's buttons, clicked in the middle of their zones.
std::string ClickOk();
std::string ClickCancel();
std::string ClickParent();
std::string ClickRoot();
std::string ClickScrollUp();
std::string ClickScrollDown();
std::string ClickNameBox();

// What the list rows show: row k's twelve characters in the colour of directories or of files,
// the empty text for a row that shows neither.
struct ListRow {
    std::string text;
    bool directory = false;
    bool operator==(const ListRow&) const = default;
};
void PrintTo(const ListRow& row, std::ostream* os);
std::vector<ListRow> ListRows(const Screen& screen);
// The name box's eight characters in a colour, trailing blanks dropped.
std::string NameBox(const Screen& screen, uint8_t colour);

class FileSelectorRun {
  public:
    // D: is `folder`, current in its subdirectory `start` ("" = its root); `drives` adds letters.
    explicit FileSelectorRun(const std::string& folder, const std::string& start = "",
                             std::map<char, std::string> drives = {});

    state::AppState& state() { return state_; }
    pc::Pc& pc() { return pc_; }

    // FileSelector with mask under the parts: the name it returned, nullopt when it was still
    // open when the parts ran out.
    std::optional<std::string> Run(const std::string& mask, std::vector<host::testing::Part> parts);

    const Screen& before() const { return before_; }  // the screen as the selector found it
    const Screen& after() const { return after_; }    // as it left it

    // DOS's current drive letter and its current directory ("" at the root).
    char CurrentDrive();
    std::string CurrentDirectory();

  private:
    static pc::PcConfig Config(const std::string& folder, std::map<char, std::string> drives);

    pc::Pc pc_;
    state::AppState state_;
    Screen before_, after_;
};

}  // namespace voxar::ui::testing

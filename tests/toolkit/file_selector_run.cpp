/*
 * Drives the file selector on an emulated machine and reads back what it drew. The click and key
 * helpers return lines of input script, which a test joins into the parts it hands to Run. Run
 * prepares the screen, calls the selector while the script plays, and keeps a copy of the screen
 * from before and after. ListRows and NameBox turn such a screen back into text by position and
 * colour, so the coordinates here must match the selector's layout. The constructor chooses the
 * drive and folder the selector starts in.
 */
#include "file_selector_run.h"

#include "machine/far_memory.h"
#include "pc/dos.h"
#include "ui/file_selector.h"
#include "ui/pictures.h"
#include "ui/pointer.h"
#include "ui/program_image/program_image.h"

namespace voxar::ui::testing {

namespace {

// Parks the pointer in the bottom right corner, so that it does not cover text that is read from
// the screen next.
constexpr const char* kSettle = "move 319 199\nwait idle\n";
constexpr uint8_t kDirectoryColour = 3;
constexpr uint8_t kFileColour = 255;

}  // namespace

std::string ClickAt(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait idle\n" + kSettle;
}

std::string ClickOk() {
    return ClickAt(130, 146);
}
std::string ClickCancel() {
    return ClickAt(186, 146);
}
std::string ClickParent() {
    return ClickAt(197, 62);
}
std::string ClickRoot() {
    return ClickAt(210, 62);
}
std::string ClickScrollUp() {
    return ClickAt(209, 72);
}
std::string ClickScrollDown() {
    return ClickAt(209, 125);
}
std::string ClickNameBox() {
    return ClickAt(120, 136);
}

// Row 0 is clicked at y 72 and row 3 at y 90, two pixels below the tops that ListRows reads from.
std::string ClickRow(int row) {
    return ClickAt(150, 72 + 6 * row);
}

std::string ClickDriveLetter(char letter) {
    // Letters stand in two columns, counted from 'A': 'D' is 3, so it lies at x 211, y 90. The
    // letter must be upper case.
    const int drive = letter - 'A';
    return ClickAt(207 + 4 * (drive % 2), 84 + 6 * (drive / 2));
}

std::string TypeKeys(const std::string& text) {
    return "type " + text + "\nwait idle\n";
}

std::string PressKey(const std::string& scriptKey) {
    return "key " + scriptKey + "\nwait idle\n";
}

std::vector<ListRow> ListRows(const Screen& screen) {
    std::vector<ListRow> rows;
    for (int k = 0; k < 10; ++k) {
        const int y = 70 + 6 * k;
        const std::string directory = TextAt(screen, 105, y, 12, 2, kDirectoryColour);
        const std::string file = TextAt(screen, 105, y, 12, 2, kFileColour);
        // Names are laid out as 8 characters, a dot and 3 more, so a real entry has its dot at
        // index 8. The colour in which the text can be read tells a directory from a file. Blank
        // rows are kept, so an index here is also the row for ClickRow.
        if (directory.find_first_not_of(' ') != std::string::npos && directory[8] == '.')
            rows.push_back({directory, true});
        else if (file.find_first_not_of(' ') != std::string::npos && file[8] == '.')
            rows.push_back({file, false});
        else
            rows.push_back({"", false});
    }
    return rows;
}

void PrintTo(const ListRow& row, std::ostream* os) {
    *os << '"' << row.text << '"' << (row.directory ? " (directory)" : "");
}

std::string NameBox(const Screen& screen, uint8_t colour) {
    std::string text = TextAt(screen, 105, 134, 12, 1, colour);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

pc::PcConfig FileSelectorRun::Config(const std::string& folder,
                                     std::map<char, std::string> drives) {
    const auto image = ui::ProgramImage();
    pc::PcConfig config = ImageConfig({image.begin(), image.end()});
    config.drives = std::move(drives);
    // Set after the caller's map is moved in, so the test folder wins over any 'D' entry there.
    config.drives['D'] = folder;
    return config;
}

FileSelectorRun::FileSelectorRun(const std::string& folder, const std::string& start,
                                 std::map<char, std::string> drives)
    : pc_(Config(folder, std::move(drives))) {
    InstallErrorReport(state_);
    // Straight to the emulated DOS, so that the selector's own calls are not part of the setup.
    pc_.dos().files().select_drive('D' - 'A');
    if (!start.empty()) pc_.dos().files().change_directory(start);
}

std::optional<std::string> FileSelectorRun::Run(const std::string& mask,
                                                std::vector<host::testing::Part> parts) {
    // Stays empty unless FileSelector returns, which keeps an unfinished run apart from an empty
    // name.
    std::optional<std::string> result;
    host::testing::RunInParts(pc_, std::move(parts), [&](pc::Machine& machine) {
        LoadPictures(machine, state_, kPictureOffset);
        LoadPointerShape(state_);
        // Copies 16000 dwords, the 64000 bytes of a 320 by 200 screen, from the segment held in
        // the state; the pictures must be loaded by then.
        machine::FarCopyDwords(machine, state_.MainPictureSegment, 0, state::segments::kScreen, 0,
                               16000);
        before_ = shell::testing::ScreenOf(pc_);
        // The selector takes the mask and leaves its answer in the same string.
        std::string name = mask;
        FileSelector(machine, state_, name);
        after_ = shell::testing::ScreenOf(pc_);
        result = name;
    });
    return result;
}

char FileSelectorRun::CurrentDrive() {
    return static_cast<char>('A' + pc_.dos().files().current_drive());
}

std::string FileSelectorRun::CurrentDirectory() {
    return pc_.dos().files().current_directory(0).value_or("?");
}

}  // namespace voxar::ui::testing

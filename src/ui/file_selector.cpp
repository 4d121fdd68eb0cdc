/*
 * Runs a file window on top of the current screen. FileSelector opens the box, fills the list and
 * then alternates between drawing the visible rows and answering a click or key, until a name or a
 * cancel ends it and the screen is put back. The listing lies as fixed-size records in the back
 * buffer segment and overwrites what was there; the box itself keeps only counts and indexes into
 * it. A change of directory or drive acts on DOS itself and is followed by a fresh listing.
 */
#include "ui/file_selector.h"

#include <algorithm>
#include <string_view>

#include "machine/far_memory.h"
#include "machine/rectangles.h"
#include "ui/dos_directory.h"
#include "ui/events.h"
#include "ui/keyboard.h"
#include "ui/list_directory.h"
#include "ui/screen_layout.h"
#include "ui/text.h"

namespace voxar::ui {

namespace {

namespace colour = layout::colour;
constexpr uint16_t kScreen = state::segments::kScreen;
constexpr uint16_t kPitch = layout::kScreenWidth;

// What the window covers waits in the program's data segment while it is open.
constexpr uint16_t kSavedScreenOffset = 0x4000;
// Segments count in units of 16 bytes, hence the factor. A larger box would let Open write over
// the main picture.
static_assert(kSavedScreenOffset +
                      layout::kFilesBox.source.width() * layout::kFilesBox.source.height() <=
                  (state::segments::kMainPicture - state::segments::kProgramData) * 16,
              "the data segment ends where the main picture begins");

constexpr int kScrollStep = 9;       // entries a scroll button moves
constexpr int kTypedNameLength = 8;  // characters the name box takes from the keyboard
constexpr int kCharacterWidth = 4;   // pixels, at scale 1
constexpr uint16_t kNameScale = 1;

uint16_t ScreenOffset(layout::Point p) {
    return static_cast<uint16_t>(p.y * kPitch + p.x);
}

void Clear(pc::Machine& pc, layout::Rect r) {
    machine::FillRect(pc, kScreen, ScreenOffset(r.origin()), static_cast<uint16_t>(r.width()),
                      static_cast<uint16_t>(r.height()), kPitch, colour::kBackground);
}

void Draw(pc::Machine& pc, std::string_view text, layout::Point at, uint16_t colour,
          uint16_t scale) {
    DrawText(pc, text, static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), colour, scale,
             kScreen);
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Lower-case letters are refused, so the key must have gone through UpperCase first.
bool Typeable(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The open window and its listing. Open must come first, because it saves the screen that Close
// restores, and List must have run before ShowList or Answer. Entries 0 to dirCount_ - 1 are
// directories, dirCount_ to entryCount_ - 1 are files.
class FileBox {
  public:
    // The extension is the last three characters of the mask: "*.VXR" has five, so the copy starts
    // at 2 and gives "VXR". A mask of three characters or fewer is taken whole.
    FileBox(pc::Machine& pc, state::AppState& state, std::string_view mask)
        : pc_(pc),
          state_(state),
          mask_(mask),
          extension_(mask.substr(mask.size() > 3 ? mask.size() - 3 : 0)) {}

    void Open() {
        const layout::WidgetArea& box = layout::kFilesBox;
        machine::GrabRect(pc_, kScreen, ScreenOffset(box.shownAt), state::segments::kProgramData,
                          kSavedScreenOffset, Width(), Height(), kPitch);
        machine::CopyRect(pc_, state_.WidgetPictureSegment, ScreenOffset(box.source.origin()),
                          kScreen, ScreenOffset(box.shownAt), Width(), Height(), kPitch);
        Clear(pc_, layout::kFileMaskClear);
        Draw(pc_, mask_, layout::kFileMaskText, colour::kDirectory, 1);
    }

    void Close() {
        machine::PutRect(pc_, state::segments::kProgramData, kSavedScreenOffset, kScreen,
                         ScreenOffset(layout::kFilesBox.shownAt), Width(), Height(), kPitch);
    }

    // The directories, then the files that match the mask, from the top; the default name.
    // driveAnswered false (a drive button whose drive does not exist) lists nothing.
    void List(bool driveAnswered = true) {
        uint16_t directories = 0;
        uint16_t files = 0;
        if (driveAnswered) {
            // The count goes in as the room and comes back as the number found. The files get the
            // room the directories left, and their records start right behind the last directory,
            // so that one index runs through both.
            directories = kMaxListEntries;
            ListDirectory(pc_, "*.*", kListDirectories, state_.BackBufferSegment, 0, directories);
            files = static_cast<uint16_t>(kMaxListEntries - directories);
            const ListEntryAddress at = ListEntryAt(state_.BackBufferSegment, 0, directories);
            ListDirectory(pc_, mask_, kListFiles, at.segment, at.offset, files);
        }
        dirCount_ = directories;
        entryCount_ = directories + files;
        topEntry_ = 0;
        // Base "TOWN" with the mask "*.VXR" gives "TOWN.VXR". Without a base chosen_ stays as it
        // was, which is why Relist empties it before calling here.
        if (!state_.SongFileBase.empty()) chosen_ = state_.SongFileBase + "." + extension_;
        // The box shows what OK returns: the default name, or nothing after a change of
        // directory or drive emptied the chosen name.
        ShowName(colour::kPanelValue);
    }

    // Draws only the rows that hold an entry and erases nothing, so whoever changes topEntry_ or
    // the list must clear the list area first.
    void ShowList() {
        const int rows = std::min(entryCount_ - topEntry_, layout::kFileListRows);
        for (int k = 0; k < rows; ++k) {
            const int index = topEntry_ + k;
            const std::string record = Record(index);
            const std::string text =
                record.substr(0, kListNameLength) + "." + record.substr(kListNameLength);
            Draw(pc_, text, layout::FileListText(k),
                 index < dirCount_ ? colour::kDirectory : colour::kFile, layout::kFileListScale);
        }
    }

    // Waits for the next event and acts on it; true when the window is to close, with the name
    // to return.
    bool Answer(std::string& result) {
        for (;;) {
            uint16_t event = 0;
            std::string key;
            PollEvent(pc_, state_, event, key);
            // O and C act as the OK and Cancel buttons. Other letters, Escape and a right click
            // close nothing; the loop waits for the next event.
            if (key == "O") return Return(chosen_, result);
            if (key == "C") return Return("", result);
            if (event == kEventLeftClick) break;
        }
        const int x = state_.MouseX, y = state_.MouseY;
        if (layout::kFileOk.contains(x, y)) return Return(chosen_, result);
        if (layout::kFileCancel.contains(x, y)) return Return("", result);
        if (layout::kFileParentButton.contains(x, y)) {
            ChangeAndDropMessage("..");
        } else if (layout::kFileRootButton.contains(x, y)) {
            ChangeAndDropMessage("\\");
        } else if (layout::kFileScrollUp.contains(x, y)) {
            topEntry_ = std::max(topEntry_ - kScrollStep, 0);
            Clear(pc_, layout::kFileListClear);
        } else if (layout::kFileScrollDown.contains(x, y)) {
            // The last page is kept full. With 12 entries more than there are rows, the first
            // click moves the top from 0 to 9 and the second to 12, not 18; a list shorter than
            // the window stays at 0.
            if (topEntry_ + kScrollStep > entryCount_ - layout::kFileListRows)
                topEntry_ = std::max(entryCount_ - layout::kFileListRows, 0);
            else
                topEntry_ += kScrollStep;
            Clear(pc_, layout::kFileListClear);
        } else {
            // Typing ends with the same point tested against the drives and the rows.
            if (layout::kFileNameBox.contains(x, y)) TypeName();
            if (!ClickDrive(x, y)) return ClickRow(x, y, result);
        }
        return false;
    }

  private:
    static uint16_t Width() { return static_cast<uint16_t>(layout::kFilesBox.source.width()); }
    static uint16_t Height() { return static_cast<uint16_t>(layout::kFilesBox.source.height()); }

    static bool Return(const std::string& name, std::string& result) {
        result = name;
        return true;
    }

    std::string Record(int index) const {
        const ListEntryAddress at =
            ListEntryAt(state_.BackBufferSegment, 0, static_cast<uint32_t>(index));
        std::string record;
        for (uint16_t i = 0; i < kListEntrySize; ++i)
            record.push_back(static_cast<char>(
                machine::FarReadByte(pc_, at.segment, static_cast<uint16_t>(at.offset + i))));
        return record;
    }

    // "NAME.EXT" of a record, "NAME." without an extension.
    std::string EntryName(int index) const {
        // "MAP     VXR" gives "MAP.VXR". The record of ".." is a blank name with a dot as
        // extension and comes back as "..", so a click can enter the parent entry like any other
        // directory.
        const std::string record = Record(index);
        const std::string_view view = record;
        return std::string(WithoutTrailingBlanks(view.substr(0, kListNameLength))) + "." +
               std::string(WithoutTrailingBlanks(view.substr(kListNameLength)));
    }

    void ShowName(uint16_t colour) {
        Clear(pc_, layout::kFileNameClear);
        Draw(pc_, chosen_, layout::kFileNameText, colour, kNameScale);
    }

    // Back to the top of a new list, with nothing chosen yet.
    void Relist(bool driveAnswered = true) {
        topEntry_ = 0;
        chosen_.clear();
        // A name clicked in another directory is not a first click here.
        lastClicked_.clear();
        Clear(pc_, layout::kFileListClear);
        List(driveAnswered);
    }

    // ".." and "\": a failure (the root has no parent) leaves no message.
    void ChangeAndDropMessage(std::string_view path) {
        EnterDirectory(path);
        // Cleared after the attempt, so that a message from a failed change goes too. The list is
        // read again even then.
        state_.StatusMessage.clear();
        Relist();
    }

    void EnterDirectory(std::string_view path) {
        if (!ChangeDirectory(pc_, path) && state_.ReportError)
            state_.ReportError(state::kDirectoryError);
    }

    bool ClickDrive(int x, int y) {
        for (int column = 0; column < layout::kDriveColumns; ++column) {
            for (int row = 0; row < layout::kDriveRows; ++row) {
                if (!layout::DriveButton(row, column).contains(x, y)) continue;
                // Buttons are numbered along the rows: the second one of the first row is 1, which
                // is B:.
                const auto drive = static_cast<uint8_t>(layout::kDriveColumns * row + column);
                // A button that was hit counts as handled even when its drive does not exist; the
                // list is then empty and DOS stays on the old drive.
                Relist(SelectDrive(pc_, drive));
                return true;
            }
        }
        return false;
    }

    bool ClickRow(int x, int y, std::string& result) {
        for (int k = 0; k < layout::kFileListRows; ++k) {
            if (!layout::FileListRow(k).contains(x, y)) continue;
            const int index = topEntry_ + k;
            if (index >= entryCount_) return false;
            const std::string name = EntryName(index);
            if (index < dirCount_) {
                EnterDirectory(name);
                Relist();
                return false;
            }
            chosen_ = name;
            ShowName(colour::kFile);
            // The second click is known by name, not by time: clicks on A, B and A do not close
            // the window, since B was the last one when A came again.
            if (name == lastClicked_) return Return(name, result);
            lastClicked_ = name;
            return false;
        }
        return false;
    }

    // Up to eight letters and digits from the keyboard; Enter adds the extension (not shown),
    // Escape leaves the name empty.
    void TypeName() {
        // Keys are read directly, so the mouse is ignored until Enter or Escape. x is start plus 4
        // pixels for each character in chosen_, and both limits rely on this: x < end stops at 8
        // characters, 32 pixels, and Backspace at start does nothing, so back() and pop_back()
        // have a character to work on.
        Clear(pc_, layout::kFileNameClear);
        chosen_.clear();
        const int start = layout::kFileNameText.x;
        const int end = start + kCharacterWidth * kTypedNameLength;
        int x = start;
        for (;;) {
            const char key = UpperCase(WaitForKey(pc_)[0]);
            const layout::Point at{x, layout::kFileNameText.y};
            if (key == keys::kBackspace) {
                if (x - kCharacterWidth < start) continue;
                x -= kCharacterWidth;
                // The character is erased by drawing it again in the background colour, so it must
                // still be in chosen_ here.
                Draw(pc_, std::string(1, chosen_.back()), {x, at.y}, colour::kBackground,
                     kNameScale);
                chosen_.pop_back();
            } else if (key == keys::kEscape) {
                // With chosen_ empty, OK returns the same empty text as Cancel.
                chosen_.clear();
                Clear(pc_, layout::kFileNameClear);
                return;
            } else if (key == keys::kEnter) {
                chosen_ += "." + extension_;
                return;
            } else if (Typeable(key) && x < end) {
                chosen_.push_back(key);
                Draw(pc_, std::string(1, key), at, colour::kFile, kNameScale);
                x += kCharacterWidth;
            }
        }
    }

    pc::Machine& pc_;
    state::AppState& state_;
    std::string mask_;
    std::string extension_;
    int dirCount_ = 0;
    int entryCount_ = 0;
    // Index of the entry shown in the first row.
    int topEntry_ = 0;
    std::string chosen_;
    // The file clicked last in this listing; a change of directory or drive empties it.
    std::string lastClicked_;
};

}  // namespace

void FileSelector(pc::Machine& pc, state::AppState& state, std::string& maskThenName) {
    FileBox box(pc, state, maskThenName);
    box.Open();
    box.List();
    std::string result;
    do {
        box.ShowList();
    } while (!box.Answer(result));
    box.Close();
    maskThenName = result;
}

}  // namespace voxar::ui

// The file selector as a user works it: clicks and keys through the headless frontend, on the
// program's own pictures, over host folders mapped as DOS drives. What the list rows and the name
// box show is read off the screen with the tiny font.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_selector_run.h"

namespace voxar::ui {
namespace {

using host::testing::Part;
using testing::ClickDriveLetter;
using testing::ClickRow;
using testing::FileSelectorRun;
using testing::ListRow;
using testing::ListRows;
using testing::NameBox;
using testing::PressKey;
using testing::Screen;
using testing::TypeKeys;
namespace fs = std::filesystem;

// Parks the pointer on the bottom-right pixel of the screen and waits until the program polls
// again, so the first check sees a finished window with no pointer over it.
const std::string kOpen = "wait idle\nmove 319 199\nwait idle\n";
// NameBox reads only text drawn in the colour it is given. A name clicked or typed is looked for
// in the first colour, the one offered from SongFileBase in the second, so a check also tells
// where the name came from.
constexpr uint8_t kClickedColour = 255;
constexpr uint8_t kDefaultColour = 0;

// The stream is a temporary that closes at the end of the statement, so the file is complete on
// the host before any run lists it.
void Touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

// The row text of a directory or file name as the list shows it: 8 characters, ".", 3.
std::string RowText(const std::string& base, const std::string& extension) {
    // Gives twelve characters: RowText("F01", "VXR") is F01, five blanks, the dot and VXR. The
    // base may have at most 8 characters and the extension at most 3, because a longer one would
    // wrap the unsigned subtraction to a huge count.
    return (base + std::string(8 - base.size(), ' ')) + "." +
           (extension + std::string(3 - extension.size(), ' '));
}

// D:\ holds ALPHA and BETA, the files F01.VXR .. F25.VXR and one file of another kind; ALPHA
// holds F01.VXR and INNER.
class FileSelectorTest : public ::testing::Test {
  protected:
    // The row numbers in the tests rest on this content: two directories and 25 matching files
    // make 27 entries, so the ten rows can start at entry 17 at the latest.
    FileSelectorTest() {
        const fs::path root = folder_.path();
        fs::create_directories(root / "ALPHA" / "INNER");
        fs::create_directory(root / "BETA");
        Touch(root / "ALPHA" / "F01.VXR");
        for (int i = 1; i <= 25; ++i)
            Touch(root / FileName(i));
        // Does not match *.VXR, so a list that ignored the mask would differ from RootRows.
        Touch(root / "NOTES.TXT");
    }

    // The zero keeps each base at three characters, F01 to F25, which RootRows relies on when it
    // cuts the name with substr(0, 3).
    static std::string FileName(int i) {
        return "F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".VXR";
    }

    // The rows of the root's list from entry top on: the two directories, then the files.
    static std::vector<ListRow> RootRows(int top) {
        // For a top of 0 or more, each entry meets exactly one of the conditions below, so the
        // result has ten rows, as many as the screen shows.
        std::vector<ListRow> rows;
        for (int k = 0; k < 10; ++k) {
            const int entry = top + k;
            if (entry == 0) rows.push_back({RowText("ALPHA", ""), true});
            if (entry == 1) rows.push_back({RowText("BETA", ""), true});
            if (entry >= 2 && entry < 27) {
                // Entries 0 and 1 are the directories, so file numbers lag by one: entry 2 is F01
                // and entry 26 is F25. A top of 17 thus shows F16 to F25.
                const std::string name = FileName(entry - 1);
                rows.push_back({RowText(name.substr(0, 3), "VXR"), false});
            }
            if (entry >= 27) rows.push_back({"", false});
        }
        return rows;
    }

    // A part that checks what the screen shows at its end.
    static Part Expect(const std::string& script, std::function<void(const Screen&)> check) {
        // The check is captured by value because the part runs after Expect has returned. Locals
        // that the check itself holds by reference must live until Run ends.
        return {script, [check](pc::Pc& pc) { check(shell::testing::ScreenOf(pc)); }};
    }

    // Each test gets a fixture of its own and so a fresh folder, which lets a test delete BETA
    // without touching the others. The runs are locals of the test bodies and are gone before the
    // folder is.
    testing::TemporaryFolder folder_;
};

TEST_F(FileSelectorTest, ListsDirectoriesThenFilesAndScrollsByNine) {
    FileSelectorRun run(folder_.path().string());
    // The top entry goes 0, 9, 17, 17, 8, 0. Upwards the step is nine again, 17 - 9 = 8, and the
    // last one stops at 0 because 8 - 9 would lie before the list.
    const auto name = run.Run(
        "*.VXR", {Expect(kOpen, [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(0)); }),
                  Expect(testing::ClickScrollDown(),
                         [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(9)); }),
                  // 9 + 9 would pass the last ten: the list stops at 27 - 10.
                  Expect(testing::ClickScrollDown(),
                         [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(17)); }),
                  Expect(testing::ClickScrollDown(),
                         [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(17)); }),
                  Expect(testing::ClickScrollUp(),
                         [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(8)); }),
                  Expect(testing::ClickScrollUp(),
                         [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(0)); }),
                  {testing::ClickCancel(), nullptr}});
    // An empty name is an answer. Had the window still been open at the end of the parts, Run
    // would have given nullopt, which does not compare equal to "".
    EXPECT_EQ(name, "");
    EXPECT_EQ(run.after(), run.before()) << "the window leaves no trace";
}

TEST_F(FileSelectorTest, TheWindowCoversTheScreenWhileOpenAndGoesWithoutTrace) {
    FileSelectorRun run(folder_.path().string());
    Screen open;
    // The second part scrolls, switches to a drive that this run does not map, and types a name,
    // so the final comparison covers changes made all over the window, not just its opening.
    const auto name = run.Run(
        "*.VXR", {{kOpen, [&open](pc::Pc& pc) { open = shell::testing::ScreenOf(pc); }},
                  {testing::ClickScrollDown() + ClickDriveLetter('H') + testing::ClickNameBox() +
                       TypeKeys("AB") + PressKey("enter") + testing::ClickOk(),
                   nullptr}});
    ASSERT_EQ(name, "AB.VXR");
    // Without this check the comparison of before and after would also pass if no window had ever
    // been drawn.
    EXPECT_NE(open, run.before()) << "the files box was shown";
    EXPECT_EQ(shell::testing::TextAt(open, 105, 60, 5, 1, 3), "*.VXR") << "the mask";
    EXPECT_EQ(run.after(), run.before());
}

TEST_F(FileSelectorTest, OneClickShowsAFileAndASecondClickOnItChoosesIt) {
    FileSelectorRun run(folder_.path().string());
    // Rows 0 and 1 are the directories, so row 2 is F01 and row 3 is F02. If any second click
    // counted, the first click on row 3 would close the window and the check after it would fail.
    const auto name = run.Run(
        "*.VXR", {Expect(kOpen, [](const Screen& s) { EXPECT_EQ(NameBox(s, kClickedColour), ""); }),
                  Expect(ClickRow(2),
                         [](const Screen& s) { EXPECT_EQ(NameBox(s, kClickedColour), "F01.VXR"); }),
                  // Another file first: the box follows, and that one needs its own second click.
                  Expect(ClickRow(3),
                         [](const Screen& s) { EXPECT_EQ(NameBox(s, kClickedColour), "F02.VXR"); }),
                  {ClickRow(3), nullptr}});
    EXPECT_EQ(name, "F02.VXR");
    EXPECT_EQ(run.after(), run.before());
}

TEST_F(FileSelectorTest, OkAndTheKeysOAndCAnswer) {
    struct Case {
        const char* label;
        std::string script;
        std::string name;
    };
    // Row 4 is entry 4, the file F03. OK with nothing chosen gives the same empty name as cancel,
    // so a caller cannot tell the two apart.
    const std::vector<Case> cases = {
        {"OK after one click", ClickRow(4) + testing::ClickOk(), "F03.VXR"},
        {"O after one click", ClickRow(4) + TypeKeys("o"), "F03.VXR"},
        {"C after one click", ClickRow(4) + TypeKeys("c"), ""},
        {"cancel after one click", ClickRow(4) + testing::ClickCancel(), ""},
        // Escape and other letters are no answer.
        {"Escape, X, then OK", ClickRow(4) + PressKey("esc") + TypeKeys("x") + testing::ClickOk(),
         "F03.VXR"},
        {"OK with nothing chosen", testing::ClickOk(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new run for each case, so that no directory, choice or leftover key passes from one
        // case to the next.
        FileSelectorRun run(folder_.path().string());
        EXPECT_EQ(run.Run("*.VXR", {{kOpen + c.script, nullptr}}), c.name);
        EXPECT_EQ(run.after(), run.before());
    }
}

TEST_F(FileSelectorTest, TypedNamesGetTheMasksExtension) {
    struct Case {
        std::string keys;   // script lines typed after the click on the name box
        std::string shown;  // the name box before OK
        std::string name;   // what OK returns
    };
    // Letters become upper case, the name stops at eight characters, and the minus, blank and dot
    // are dropped while the digit stays. Enter and Escape can both leave the box blank, yet Enter
    // on an empty name gives ".VXR" and Escape gives no name at all.
    const std::vector<Case> cases = {
        {TypeKeys("SONG") + PressKey("enter"), "SONG", "SONG.VXR"},
        {TypeKeys("song") + PressKey("enter"), "SONG", "SONG.VXR"},
        {PressKey("enter"), "", ".VXR"},
        {TypeKeys("LONGNAME99") + PressKey("enter"), "LONGNAME", "LONGNAME.VXR"},
        {TypeKeys("A-B C.1") + PressKey("enter"), "ABC1", "ABC1.VXR"},
        {TypeKeys("ABC") + PressKey("backspace") + TypeKeys("D") + PressKey("enter"), "ABD",
         "ABD.VXR"},
        {PressKey("backspace") + TypeKeys("A") + PressKey("enter"), "A", "A.VXR"},
        {TypeKeys("ABC") + PressKey("esc"), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileSelectorRun run(folder_.path().string());
        // F01.VXR is clicked before the name box is used, so the results also show that typing
        // replaces an earlier choice and that Escape drops it instead of bringing it back.
        const auto name = run.Run(
            "*.VXR",
            {{kOpen + ClickRow(2) + testing::ClickNameBox() + c.keys, nullptr},
             Expect("wait 1\n",
                    [&c](const Screen& s) { EXPECT_EQ(NameBox(s, kClickedColour), c.shown); }),
             {testing::ClickOk(), nullptr}});
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(run.after(), run.before());
    }
}

TEST_F(FileSelectorTest, TheRootsParentChangesNothingAndLeavesNoMessage) {
    FileSelectorRun run(folder_.path().string());
    // A message set beforehand makes the last check count: the selector has to clear it, as an
    // untouched one would still read OLD.
    run.state().StatusMessage = "OLD";
    const auto name =
        run.Run("*.VXR", {Expect(kOpen + testing::ClickParent(),
                                 [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(0)); }),
                          {testing::ClickCancel(), nullptr}});
    EXPECT_EQ(name, "");
    EXPECT_EQ(run.CurrentDirectory(), "");
    EXPECT_EQ(run.state().StatusMessage, "");
}

TEST_F(FileSelectorTest, DirectoriesChangeForGood) {
    FileSelectorRun run(folder_.path().string());
    // The rows for "." and ".." are not blank. RowText("", "") still holds the separating dot, and
    // ".." has a second dot in its extension, while the rows past the last entry are the empty
    // text.
    const std::vector<ListRow> alpha = {{RowText("", ""), true},
                                        {RowText("", "."), true},
                                        {RowText("INNER", ""), true},
                                        {RowText("F01", "VXR"), false},
                                        {"", false},
                                        {"", false},
                                        {"", false},
                                        {"", false},
                                        {"", false},
                                        {"", false}};
    // Read while the selector is open, since the clicks that follow leave INNER again.
    std::string inAlpha;
    const auto name = run.Run(
        "*.VXR",
        {Expect(kOpen + ClickRow(0), [&](const Screen& s) { EXPECT_EQ(ListRows(s), alpha); }),
         {ClickRow(2), [&](pc::Pc&) { inAlpha = run.CurrentDirectory(); }},
         // INNER's own rows: "." stays, ".." goes up.
         {ClickRow(0), [&](pc::Pc&) { EXPECT_EQ(run.CurrentDirectory(), "ALPHA\\INNER"); }},
         Expect(ClickRow(1), [&](const Screen& s) { EXPECT_EQ(ListRows(s), alpha); }),
         {ClickRow(2), nullptr},
         Expect(testing::ClickParent(), [&](const Screen& s) { EXPECT_EQ(ListRows(s), alpha); }),
         Expect(testing::ClickRoot(), [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(0)); }),
         // Back into ALPHA through its row, then cancel: ALPHA stays current.
         {ClickRow(0) + testing::ClickCancel(), nullptr}});
    EXPECT_EQ(inAlpha, "ALPHA\\INNER");
    EXPECT_EQ(name, "");
    // Cancel gives up the name but not the change of directory: DOS stays where the last click on
    // a row led.
    EXPECT_EQ(run.CurrentDirectory(), "ALPHA");
    EXPECT_EQ(run.CurrentDrive(), 'D');
    EXPECT_EQ(run.state().StatusMessage, "");
    EXPECT_EQ(run.after(), run.before());
}

TEST_F(FileSelectorTest, AClickBelowTheLastEntryDoesNothing) {
    // ALPHA has four entries, ".", "..", INNER and F01.VXR, in rows 0 to 3. Row 4 is therefore the
    // first blank row and row 9 the last.
    FileSelectorRun run(folder_.path().string(), "ALPHA");
    Screen shown;
    const auto name = run.Run(
        "*.VXR",
        {{kOpen, [&shown](pc::Pc& pc) { shown = shell::testing::ScreenOf(pc); }},
         Expect(ClickRow(4) + ClickRow(9), [&shown](const Screen& s) { EXPECT_EQ(s, shown); }),
         {testing::ClickOk(), nullptr}});
    // OK after the two clicks returns nothing, so they chose no file behind the unchanged screen
    // either.
    EXPECT_EQ(name, "");
    EXPECT_EQ(run.CurrentDirectory(), "ALPHA");
}

TEST_F(FileSelectorTest, ADriveThatDoesNotExistListsNothing) {
    // Declared before the run, so the folder behind H: outlives the Pc that maps it.
    testing::TemporaryFolder other;
    Touch(other.path() / "ONLY.VXR");
    // H: and K: exist; G:, I:, J: and L: do not.
    FileSelectorRun run(folder_.path().string(), "",
                        {{'H', other.path().string()}, {'K', folder_.path().string()}});
    const std::vector<ListRow> only = {{RowText("ONLY", "VXR"), false},
                                       {"", false},
                                       {"", false},
                                       {"", false},
                                       {"", false},
                                       {"", false},
                                       {"", false},
                                       {"", false},
                                       {"", false},
                                       {"", false}};
    const std::vector<ListRow> nothing(10, ListRow{"", false});
    char drive = 0;
    // H: is left for G: and later for K:, whose folder is the same as D:'s, and is then chosen
    // again. Only there do two clicks on row 0 give a name, ONLY.VXR.
    const auto name = run.Run(
        "*.VXR",
        {Expect(kOpen + ClickDriveLetter('H'),
                [&](const Screen& s) { EXPECT_EQ(ListRows(s), only); }),
         {ClickDriveLetter('G'),
          [&](pc::Pc& pc) {
              EXPECT_EQ(ListRows(shell::testing::ScreenOf(pc)), nothing);
              drive = run.CurrentDrive();
          }},
         // An empty list takes no click; the other missing letters list nothing either.
         Expect(ClickRow(0) + ClickDriveLetter('I') + ClickDriveLetter('J') + ClickDriveLetter('L'),
                [&](const Screen& s) { EXPECT_EQ(ListRows(s), nothing); }),
         Expect(ClickDriveLetter('K'),
                [](const Screen& s) { EXPECT_EQ(ListRows(s), RootRows(0)); }),
         {ClickDriveLetter('H') + ClickRow(0) + ClickRow(0), nullptr}});
    EXPECT_EQ(drive, 'H') << "DOS kept the drive it had";
    EXPECT_EQ(name, "ONLY.VXR");
    EXPECT_EQ(run.CurrentDrive(), 'H');
    // A missing drive shows as an empty list and sets no message, unlike a directory that cannot
    // be entered, which reports error 76.
    EXPECT_EQ(run.state().StatusMessage, "");
    EXPECT_EQ(run.after(), run.before());
}

TEST_F(FileSelectorTest, TheSongsNameIsChosenFromTheStart) {
    FileSelectorRun run(folder_.path().string());
    // No file DEMO.VXR exists in the folder. The name is built from this base and the mask's
    // extension, and OK returns it without any click in the list.
    run.state().SongFileBase = "DEMO";
    const auto name = run.Run(
        "*.VXR",
        {Expect(kOpen, [](const Screen& s) { EXPECT_EQ(NameBox(s, kDefaultColour), "DEMO.VXR"); }),
         {testing::ClickOk(), nullptr}});
    EXPECT_EQ(name, "DEMO.VXR");

    FileSelectorRun again(folder_.path().string());
    again.state().SongFileBase = "DEMO";
    // The mask *.TRK matches no file here, but directories are listed regardless of it, so row 0
    // is still ALPHA. The extension follows the mask: DEMO.TRK.
    const auto after_click =
        again.Run("*.TRK", {Expect(kOpen + ClickRow(0),
                                   [](const Screen& s) {
                                       EXPECT_EQ(NameBox(s, kDefaultColour), "DEMO.TRK")
                                           << "shown again in the new directory";
                                   }),
                            {testing::ClickOk(), nullptr}});
    EXPECT_EQ(after_click, "DEMO.TRK");
}

TEST_F(FileSelectorTest, AChangeOfDirectoryEmptiesTheNameBoxAndTheFirstClick) {
    FileSelectorRun run(folder_.path().string());
    // F01.VXR is row 2 in the root and row 3 in ALPHA, after ".", ".." and INNER. If the first
    // click were remembered by name across the change, one click on row 3 would close the window
    // before its check.
    const auto name = run.Run(
        "*.VXR",
        {Expect(kOpen + ClickRow(2),
                [](const Screen& s) { EXPECT_EQ(NameBox(s, kClickedColour), "F01.VXR"); }),
         // ALPHA holds an F01.VXR too: one click on it there is a first click.
         Expect(ClickRow(0), [](const Screen& s) { EXPECT_EQ(NameBox(s, kClickedColour), ""); }),
         Expect(ClickRow(3),
                [](const Screen& s) { EXPECT_EQ(NameBox(s, kClickedColour), "F01.VXR"); }),
         {ClickRow(3), nullptr}});
    EXPECT_EQ(name, "F01.VXR");
    EXPECT_EQ(run.CurrentDirectory(), "ALPHA");
}

TEST_F(FileSelectorTest, AListedDirectoryThatCannotBeEnteredReportsError76) {
    FileSelectorRun run(folder_.path().string());
    const fs::path beta = folder_.path() / "BETA";
    std::string message;
    // BETA is removed after the list was read, so row 1 still names it when it is clicked. The
    // removal works because BETA is empty.
    const auto name =
        run.Run("*.VXR", {{kOpen, [&beta](pc::Pc&) { fs::remove(beta); }},
                          {ClickRow(1),
                           [&](pc::Pc& pc) {
                               // Copied while the window is open, to show below that closing it
                               // leaves the message as it was.
                               message = run.state().StatusMessage;
                               // Listed again from the top, without the vanished directory.
                               const auto rows = ListRows(shell::testing::ScreenOf(pc));
                               EXPECT_EQ(rows[0], (ListRow{RowText("ALPHA", ""), true}));
                               EXPECT_EQ(rows[1], (ListRow{RowText("F01", "VXR"), false}));
                           }},
                          {testing::ClickCancel(), nullptr}});
    // The blank after \xF8 ends the escape; hex digits directly behind it would be read as part of
    // the same character.
    EXPECT_EQ(message, "VX-DOS: ERROR N\xF8 76 FOUND!");
    EXPECT_EQ(run.state().StatusMessage, message) << "the message waits for the main screen";
    EXPECT_EQ(name, "");
    EXPECT_EQ(run.CurrentDirectory(), "");
}

TEST_F(FileSelectorTest, AListOfMoreThanOneSegmentKeepsItsFirstEntries) {
    testing::TemporaryFolder big;
    fs::create_directory(big.path() / "SUB");
    // With SUB there are 5961 entries. At 11 bytes each they need 65571 bytes, 35 more than a
    // segment holds, so offsets that wrapped would overwrite the entries checked here.
    for (int i = 0; i < 5960; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "F%05d.VXR", i);
        std::ofstream(big.path() / file);
    }
    FileSelectorRun run(big.path().string());
    const auto name =
        run.Run("*.VXR", {Expect(kOpen,
                                 [](const Screen& s) {
                                     const auto rows = ListRows(s);
                                     EXPECT_EQ(rows[0], (ListRow{RowText("SUB", ""), true}));
                                     EXPECT_EQ(rows[1], (ListRow{RowText("F00000", "VXR"), false}));
                                 }),
                          {ClickRow(1) + testing::ClickOk(), nullptr}});
    // The name returned must be intact as well, not only the row on the screen.
    EXPECT_EQ(name, "F00000.VXR");
}

}  // namespace
}  // namespace voxar::ui

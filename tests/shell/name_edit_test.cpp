// The NAME field: the song's name while no instrument is chosen, else the current instrument's,
// edited in place; letters are kept in upper case, at most 20 characters, Escape erases it.
#include <gtest/gtest.h>

#include <string>

#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

const std::string kAdl = ClickDevice(2);
const std::string kClickName = Click(150, 104);
// Shows the stored song name again: the NAME field follows INSTRUM.
const std::string kRedrawSongName = ClickArrow(kInstrumentCount, kUp) +
                                    ClickArrow(kInstrument, kUp) + ClickArrow(kInstrument, kDown);

TEST(NameField, WhatIsTypedIsStoredInUpperCaseAtMostTwentyCharactersAndEscapeErasesIt) {
    struct Case {
        const char* what;
        std::string edits;
        const char* shown;  // the stored song name, drawn again
    };
    const Case cases[] = {
        {"letters in upper case, blanks and punctuation kept",
         kClickName + "type hello, world!\nkey enter\nwait idle\n", "HELLO, WORLD!"},
        {"at most 20 characters", kClickName + "type abcdefghijklmnopqrstuvwxyz\nkey enter\n",
         "ABCDEFGHIJKLMNOPQRST"},
        {"a full name takes one more character after a backspace",
         kClickName + "type abcdefghijklmnopqrstuvwxyz\nkey backspace\ntype yz\nkey enter\n",
         "ABCDEFGHIJKLMNOPQRSY"},
        {"the old name is edited at its end",
         kClickName + "type tune\nkey enter\n" + kClickName +
             "key backspace\nkey backspace\ntype ba\nkey enter\n",
         "TUBA"},
        {"tab, cursor and function keys are ignored",
         kClickName + "type ab\nkey tab\nkey left\nkey f1\nkey home\ntype c\nkey enter\n", "ABC"},
        {"backspace on an empty name does nothing",
         kClickName + "key backspace\nkey backspace\ntype x\nkey enter\n", "X"},
        {"Escape erases the name",
         kClickName + "type keep\nkey enter\n" + kClickName + "type xy\nkey esc\n", ""},
    };
    for (const Case& c : cases) {
        BinaryRun run("wait idle\n" + kAdl + c.edits + "wait idle\n" + kRedrawSongName + Settle() +
                      Shot("name.png"));
        ASSERT_EQ(run.status(), 0) << c.what << ": " << run.err();
        EXPECT_EQ(NameLine(run.shot("name.png")), c.shown) << c.what;
    }
}

TEST(NameField, EachInstrumentHasANameOfItsOwnBesideTheSong) {
    BinaryRun run("wait idle\n" + kAdl + kClickName + "type song\nkey enter\nwait idle\n" +
                  ClickArrow(kInstrumentCount, kUp, 2) + ClickArrow(kInstrument, kUp) + Settle() +
                  Shot("first_empty.png") + kClickName + "type bass\nkey enter\nwait idle\n" +
                  ClickArrow(kInstrument, kUp) + kClickName + "type lead\nkey enter\nwait idle\n" +
                  ClickArrow(kInstrument, kDown) + Settle() + Shot("first.png") +
                  ClickArrow(kInstrument, kDown) + Settle() + Shot("song.png") +
                  ClickArrow(kInstrument, kUp, 2) + Settle() + Shot("second.png") +
                  ClickArrow(kInstrumentCount, kDown) + Settle() + Shot("lowered.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    EXPECT_EQ(NameLine(run.shot("first_empty.png")), "");
    EXPECT_EQ(NameLine(run.shot("first.png")), "BASS");
    EXPECT_EQ(NameLine(run.shot("song.png")), "SONG");
    EXPECT_EQ(NameLine(run.shot("second.png")), "LEAD");
    EXPECT_EQ(NameLine(run.shot("lowered.png")), "BASS");  // NB INSTR down moved INSTRUM to 1
}

// The edit reads the keyboard alone; a click made meanwhile is dropped with the press counts
// when the loop next waits for an event.
TEST(NameField, ClicksMadeWhileTheNameIsEditedAreDropped) {
    BinaryRun run("wait idle\n" + kAdl + kClickName + ClickArrow(kLength, kUp) +
                  "type a\nkey enter\nwait idle\n" + Settle() + Shot("end.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    EXPECT_EQ(Panel(run.shot("end.png"))[kLength], "001");
}

TEST(NameField, WithoutASongAClickOnTheNameStartsNoEdit) {
    // Were an edit waiting for Enter, the arrow click would not act.
    BinaryRun run("wait idle\n" + kClickName + ClickArrow(kVoices, kUp) + Settle() +
                  Shot("end.png"));
    ASSERT_EQ(run.status(), 0) << run.err();
    EXPECT_EQ(Panel(run.shot("end.png"))[kVoices], "002");
}

}  // namespace
}  // namespace voxar::shell::testing

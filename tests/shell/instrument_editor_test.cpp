// The FM instrument editor as a user works it: the panel over the lower screen, the kind switch
// with the default instrument, the arrow fields on the record and their auto-repeat, the keyboard
// test's register writes, and the lower screen given back with the toggle icons as they were.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor_run.h"

namespace voxar::shell::testing {
namespace {

// The panel has two columns of seven rows. These pick the column, and a row number from 0 to 6
// picks the field in it: OPERATOR is left row 0, WAVE SEL right row 6.
constexpr int kLeft = 0, kRight = 1;

// A song on AdLib with instrument 1 chosen, the editor opened on it.
const std::string kOpened = NewSong(2) + Instruments(1, 1) + OpenInstrument();

// The members are int although registers and values are bytes, so that the keyboard test can build
// its lists from int arguments without a narrowing error. The defaulted comparison lets whole
// vectors of writes be compared, order included.
struct OplWrite {
    int reg, value;
    friend bool operator==(const OplWrite&, const OplWrite&) = default;
};

// Runs the parts on a fresh machine; the synthesizer writes of the whole run are kept.
struct Session {
    // The observer goes in before the run starts, so a test that expects no writes covers start-up
    // and the opening of the editor too. It captures this, so a Session must stay where it was
    // built.
    explicit Session(std::vector<Part> parts) {
        pc.sound().set_opl_write_observer([this](pc::Tick, uint8_t reg, uint8_t value) {
            writes.push_back({reg, value});
        });
        RunInProcess(pc, std::move(parts));
    }
    pc::Pc pc{VoxarConfig()};
    std::vector<OplWrite> writes;
};

// The left column fills entries 0 to 6 and the right one 7 to 13, the order of kDefaultValues:
// TOTAL LEV, left row 5, is entry 5 and ATTACK RT, right row 1, is entry 8.
std::array<std::string, 14> ValuesShown(const Screen& s) {
    std::array<std::string, 14> values;
    for (int row = 0; row < 7; ++row) {
        values[static_cast<size_t>(row)] = InstrumentValueAt(s, kLeft, row);
        values[static_cast<size_t>(7 + row)] = InstrumentValueAt(s, kRight, row);
    }
    return values;
}

// Reads the record of instrument 1 itself, not what the panel shows. Byte 0 is the kind, 1 to 6
// belong to the modulator and 7 to 12 to the carrier, except that CONNECT and FEEDBACK use byte 5
// for either operator.
std::vector<uint8_t> Parameters(pc::Pc& m) {
    const SongView song(m);
    std::vector<uint8_t> bytes;
    for (int b = 0; b <= 12; ++b)
        bytes.push_back(song.instrument_byte(1, b));
    return bytes;
}

// Byte 0 is the FM kind. In the modulator's bytes 0x10 is TOTAL LEV 16 with SCAL LEV 0, 0xF0 is
// ATTACK RT 15 with DECAY RAT 0, and 0x77 is SUBSTAIN 7 and RELEASE R 7. The carrier differs only
// in byte 8, its TOTAL LEV being 0.
const std::vector<uint8_t> kDefaults = {2,    0x01, 0x10, 0xF0, 0x77, 0, 0,
                                        0x01, 0x00, 0xF0, 0x77, 0,    0};
// OPERATOR .. SCAL LEV, then DECAY RAT .. WAVE SEL, as the panel shows the defaults.
const std::array<std::string, 14> kDefaultValues = {"000", "001", "000", "000", "0/0",
                                                    "016", "000", "000", "015", "007",
                                                    "007", "000", "000", "000"};

TEST(InstrumentEditor, ANewInstrumentSwitchedToFmShowsTheDefaults) {
    Screen opened, switched;
    std::vector<uint8_t> bytes;
    // Both parts end in Settle, so the pointer is parked in both shots and cannot disturb the
    // comparison of the highlight.
    Session s({{kOpened + Settle(), [&](pc::Pc& m) { opened = ScreenOf(m); }},
               {ClickTitle() + Settle(), [&](pc::Pc& m) {
                    switched = ScreenOf(m);
                    bytes = Parameters(m);
                }}});
    EXPECT_EQ(bytes, kDefaults);
    EXPECT_EQ(ValuesShown(switched), kDefaultValues);
    EXPECT_TRUE(XoredIn(switched, opened, {39, 121, 121, 129}));
    // Kind 0: the panel is the widget picture's, with no values.
    EXPECT_EQ(InstrumentValueAt(opened, kLeft, 1), "   ");
    // Switching the kind fills the record without programming the synthesizer; that waits for a
    // note of the keyboard test.
    EXPECT_TRUE(s.writes.empty());
}

// OPERATOR clicked up twice stops at 1, and the choice itself changes no byte of the record. With
// the carrier chosen, MULTIPLE goes to byte 7 instead of 1 and WAVE SEL to 12 instead of 6. Back
// on the modulator the defaults must show, since none of its bytes was touched.
TEST(InstrumentEditor, TheOperatorChoosesTheBytesOfTheFields) {
    std::vector<uint8_t> bytes;
    Screen carrier, modulator;
    Session s(
        {{kOpened + ClickTitle() + ClickInstrumentArrow(kLeft, 0, kUp, 2) +
              ClickInstrumentArrow(kLeft, 1, kUp) + ClickInstrumentArrow(kRight, 6, kUp),
          [&](pc::Pc& m) {
              bytes = Parameters(m);
              carrier = ScreenOf(m);
          }},
         {ClickInstrumentArrow(kLeft, 0, kDown, 2), [&](pc::Pc& m) { modulator = ScreenOf(m); }}});
    std::vector<uint8_t> expected = kDefaults;
    expected[7] = 0x02;   // MULTIPLE of the carrier
    expected[12] = 0x01;  // WAVE SEL of the carrier
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(InstrumentValueAt(carrier, kLeft, 0), "001");
    EXPECT_EQ(InstrumentValueAt(carrier, kLeft, 1), "002");
    EXPECT_EQ(InstrumentValueAt(carrier, kLeft, 5), "000");  // the carrier's TOTAL LEV
    EXPECT_EQ(InstrumentValueAt(modulator, kLeft, 0), "000");
    EXPECT_EQ(ValuesShown(modulator), kDefaultValues);
}

struct ClickCase {
    const char* name;
    std::function<void(SongView&)> before;  // on the record after the switch to FM
    std::string clicks;
    std::vector<std::pair<int, uint8_t>> bytes;  // parameter byte, value afterwards
};

// Each case runs on a fresh machine and lists the bytes expected after its clicks; the rest of the
// record must keep the defaults. SCAL LEV up adds 1 << 6, so 0x10 becomes 0x50. FEEDBACK stops at
// 7, so nine clicks give 7 << 1, which with CONNECT makes 0x0F. WAVE SEL replaces the whole byte,
// so 0xFC becomes 0x01 and not 0xFD.
TEST(InstrumentEditor, EachClickChangesOnlyItsField) {
    const ClickCase cases[] = {
        {"KSR up twice sets the bit once",
         nullptr,
         ClickInstrumentArrow(kLeft, 2, kUp, 2),
         {{1, 0x11}}},
        {"ENV TYPE down at 0 stays", nullptr, ClickInstrumentArrow(kLeft, 3, kDown), {{1, 0x01}}},
        {"AMOD/VIBR up four times stops at 3",
         nullptr,
         ClickInstrumentArrow(kLeft, 4, kUp, 4),
         {{1, 0xC1}}},
        {"SCAL LEV keeps TOTAL LEV", nullptr, ClickInstrumentArrow(kLeft, 6, kUp), {{2, 0x50}}},
        {"ATTACK RT up at 15 stays", nullptr, ClickInstrumentArrow(kRight, 1, kUp), {{3, 0xF0}}},
        {"DECAY RAT up keeps ATTACK RT",
         nullptr,
         ClickInstrumentArrow(kRight, 0, kUp, 2),
         {{3, 0xF2}}},
        {"SUBSTAIN down", nullptr, ClickInstrumentArrow(kRight, 3, kDown), {{4, 0x67}}},
        {"CONNECT set and FEEDBACK up keep each other",
         nullptr,
         ClickInstrumentArrow(kRight, 4, kUp) + ClickInstrumentArrow(kRight, 5, kUp, 9),
         {{5, 0x0F}}},
        {"WAVE SEL writes its field alone",
         [](SongView& song) { song.put_instrument_byte(1, 6, 0xFC); },
         ClickInstrumentArrow(kRight, 6, kUp),
         {{6, 0x01}}},
        {"TOTAL LEV down at 0 stays",
         [](SongView& song) { song.put_instrument_byte(1, 2, 0xC0); },
         ClickInstrumentArrow(kLeft, 5, kDown),
         {{2, 0xC0}}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        Screen shown;
        // The byte is planted in a part of its own, between the switch and the clicks: planted any
        // earlier, it would be overwritten by the defaults that the switch writes.
        Session s({{kOpened + ClickTitle(),
                    [&](pc::Pc& m) {
                        SongView song(m);
                        // Calling an empty std::function throws, so the cases with nullptr skip
                        // this and start from the plain defaults.
                        if (c.before) c.before(song);
                    }},
                   {c.clicks, [&](pc::Pc& m) {
                        bytes = Parameters(m);
                        shown = ScreenOf(m);
                    }}});
        std::vector<uint8_t> expected = kDefaults;
        if (c.name == std::string("WAVE SEL writes its field alone")) expected[6] = 0xFC;
        if (c.name == std::string("TOTAL LEV down at 0 stays")) expected[2] = 0xC0;
        // Applied last, so that the value after the clicks wins over a planted one: byte 6 starts
        // at 0xFC and is expected as 0x01.
        for (const auto& [byte, value] : c.bytes)
            expected[static_cast<size_t>(byte)] = value;
        EXPECT_EQ(bytes, expected);
        // The value boxes show the record as it is now.
        EXPECT_EQ(InstrumentValueAt(shown, kLeft, 2), (bytes[1] & 0x10) ? "001" : "000");
        EXPECT_EQ(InstrumentValueAt(shown, kRight, 6), bytes[6] == 1 ? "001" : "000");
    }
}

// OPERATOR is clicked last, so the earlier clicks still reach the modulator: MULTIPLE goes from 1
// to 4 in byte 1, and FEEDBACK 2 is stored as 0x04 in byte 5. Switching off sets the kind to 0 and
// leaves those two bytes; switching on again overwrites them with the defaults.
TEST(InstrumentEditor, KindZeroAndBackGivesTheDefaultsAgain) {
    std::vector<uint8_t> zero, again;
    Screen off_screen, before_off;
    Session s({{kOpened + ClickTitle() + ClickInstrumentArrow(kLeft, 1, kUp, 3) +
                    ClickInstrumentArrow(kRight, 5, kUp, 2) + ClickInstrumentArrow(kLeft, 0, kUp) +
                    Settle(),
                [&](pc::Pc& m) { before_off = ScreenOf(m); }},
               {ClickTitle() + Settle(),
                [&](pc::Pc& m) {
                    zero = Parameters(m);
                    off_screen = ScreenOf(m);
                }},
               // Arrows and TEST do nothing meanwhile.
               {ClickInstrumentArrow(kLeft, 1, kUp) + ClickTest() + Keys({"q", "esc"}), nullptr},
               {ClickTitle(), [&](pc::Pc& m) { again = Parameters(m); }}});
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(zero[1], 0x04);
    EXPECT_EQ(zero[5], 0x04);
    // Highlight off, the values stay as they were.
    EXPECT_TRUE(XoredIn(off_screen, before_off, {39, 121, 121, 129}));
    EXPECT_EQ(ValuesShown(off_screen), ValuesShown(before_off));
    EXPECT_EQ(again, kDefaults);
    EXPECT_TRUE(s.writes.empty());
}

// Holding an arrow: a step at the press, the next after 21 frames, then one every 6, until the
// field's bound; releasing ends it.
TEST(InstrumentEditor, TotalLevelRepeatsWhileHeldAndStopsAt63) {
    // From 60 the way up meets the bound after three steps, while the way down has room left and
    // is ended by the release.
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "up" : "down");
        std::vector<int> levels;
        auto level = [&](pc::Pc& m) { levels.push_back(SongView(m).instrument_byte(1, 2) & 0x3F); };
        std::vector<Part> parts = {
            {kOpened + ClickTitle(),
             [](pc::Pc& m) { SongView(m).put_instrument_byte(1, 2, 0x80 | 60); }},
            {std::string("move ") + (up ? "61" : "73") + " 180\nwait 2\ndown left\n", level}};
        // One part for each frame gives one sample for each frame, so a difference of indices in
        // levels is a number of frames. The 36 held frames reach the step at +33 but not the one
        // at +39.
        for (int frame = 0; frame < 36; ++frame)
            parts.push_back({"wait 1\n", level});
        parts.push_back({"up left\nwait 1\n", level});
        // Twenty frames span more than three repeat gaps of 6, so an arrow that went on after the
        // release would show as extra steps.
        for (int frame = 0; frame < 20; ++frame)
            parts.push_back({"wait 1\n", level});
        // SCAL LEV shares byte 2 with the level and was planted as 2; stepping the low six bits
        // must not carry into it.
        parts.push_back({"wait 1\n", [&](pc::Pc& m) {
                             EXPECT_EQ(SongView(m).instrument_byte(1, 2) & 0xC0, 0x80);
                         }});
        Session s(std::move(parts));
        // The frames at which the level changed, from the first step on.
        std::vector<int> steps;
        // The sample at index 0 is taken as the button goes down and must still be 60, because a
        // step already made there would be missing from the list.
        for (size_t f = 1; f < levels.size(); ++f)
            if (levels[f] != levels[f - 1]) steps.push_back(static_cast<int>(f));
        ASSERT_FALSE(steps.empty());
        const int first = steps[0];
        if (up) {
            // The step due at +33 finds the level at 63 and changes nothing, so it leaves no
            // entry.
            EXPECT_EQ(steps, (std::vector<int>{first, first + 21, first + 27}));
            EXPECT_EQ(levels.back(), 63);
        } else {
            // 60 down to 55 at the press, +21, +27, +33, +39; the release ends it.
            EXPECT_EQ(steps, (std::vector<int>{first, first + 21, first + 27, first + 33}));
            EXPECT_EQ(levels.back(), 56);
        }
    }
}

TEST(InstrumentEditor, TheKeyboardTestPlaysTheInstrumentOnChannel0) {
    Screen testing, opened;
    Session s({{kOpened + ClickTitle() + Settle(), [&](pc::Pc& m) { opened = ScreenOf(m); }},
               {ClickTest() + Repeat("f2", 4) + "move 319 199\n",
                [&](pc::Pc& m) { testing = ScreenOf(m); }},
               {Keys({"a"}), nullptr},
               {Keys({"Q", "f1", "f1", "j", "x", "esc"}), nullptr}});
    EXPECT_TRUE(XoredIn(testing, opened, {140, 121, 158, 129}));
    EXPECT_EQ(OctaveShown(testing), "04");
    // The writes of one note, in order: key off on channel 0 first, then the shared registers,
    // then the record's bytes for the operators at offsets 0 and 3, and the pitch with key on
    // last, so that the note starts with its sound complete. 0xC0 comes once because byte 5 serves
    // both operators.
    auto note = [](int a0, int b0) {
        return std::vector<OplWrite>{
            {0xB0, 0x00}, {0x01, 0x20}, {0x04, 0x00}, {0x08, 0x00}, {0xBD, 0xC0}, {0x20, 0x01},
            {0x23, 0x01}, {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x77},
            {0x83, 0x77}, {0xC0, 0x00}, {0xE0, 0x00}, {0xE3, 0x00}, {0xA0, a0},   {0xB0, b0}};
    };
    std::vector<OplWrite> expected;
    // The keys a and Q give the same note. Its 0x31 holds key on (0x20), block 4 and the high bits
    // of the frequency number, 1. After F1 twice, 0x2A holds block 2, two octaves lower.
    for (const auto& n : {note(0x57, 0x31), note(0x57, 0x31), note(0x87, 0x2A)})
        expected.insert(expected.end(), n.begin(), n.end());
    // Leaving the test releases the key and sets the carrier's level register to 0xFF, the
    // greatest attenuation, so that no release tail is heard.
    expected.insert(expected.end(), {{0xB0, 0x00}, {0x43, 0xFF}, {0x08, 0x00}, {0xBD, 0xC0}});
    EXPECT_EQ(s.writes, expected);
}

TEST(InstrumentEditor, ExitGivesTheLowerScreenBackWithTheIconsAsTheyWere) {
    for (const std::string& icons : {std::string(), Click(271, 124) + Click(295, 124)}) {
        SCOPED_TRACE(icons.empty() ? "no icon" : "icons 1 and 3");
        Screen before, after, inside;
        Session s({{NewSong(2) + Instruments(1, 1) + icons + Settle(),
                    [&](pc::Pc& m) { before = ScreenOf(m); }},
                   {OpenInstrument() + ClickTitle(), [&](pc::Pc& m) { inside = ScreenOf(m); }},
                   {ClickExit() + Settle(), [&](pc::Pc& m) { after = ScreenOf(m); }}});
        // Shows that the panel did cover the lower screen; without this the next check would also
        // pass if the editor had never opened.
        EXPECT_FALSE(SameIn(inside, before, {0, 119, 319, 199}));
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace voxar::shell::testing

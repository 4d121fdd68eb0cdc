// The arrows of the status panel: the bounds and side effects of every field, which fields act
// with and without a song, the pattern limit of the extended-memory block, and the auto-repeat of
// a held arrow counted in frames.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

// Opens a song on device 2. Cases that need the song fields put it before their arrows, and a case
// that sets FM VOICE puts it after.
const std::string kAdl = ClickDevice(2);
// Long enough for the 255 steps from 1 to 256: 21 frames, then 6 a step.
constexpr int kHoldToTheEnd = 21 + 6 * 255 + 30;

// The expected values stand in panel order: position, length, pattern, pattern count, restart,
// instrument, instrument count, voices. Position, pattern and restart are numbered from 0, so a
// length of 003 allows positions up to 002.
struct FieldCase {
    const char* what;
    std::string actions;
    PanelValues expected;
    const char* arguments = "";
};

// Each case has its own run and is judged by its final panel alone, so a case about a hidden
// value, such as an order list entry, must end by moving to the position that shows it.
TEST(FieldActions, EachArrowKeepsItsFieldInBoundsAndUpdatesTheFieldsThatDependOnIt) {
    // In the order list case for "num patt down", positions 0 and 1 both hold pattern 2 of three.
    // Lowering the count to 2 makes 1 the last pattern, and stepping back to position 0 shows 001,
    // so the entry that was not current was lowered too. In the 80 KB cases a pattern takes 256
    // bytes a track, that is 256 bytes for one track and 8192 for 32, and shares the block with
    // the song area before the cells; so the limit falls from 254 to 7 patterns.
    const std::vector<FieldCase> cases = {
        {"position up stops at the last position",
         kAdl + ClickArrow(kLength, kUp, 2) + ClickArrow(kPosition, kUp, 3),
         {"002", "003", "000", "001", "000", "000", "000", "001"}},
        {"position down stops at 0",
         kAdl + ClickArrow(kPosition, kDown),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
        {"length up stops at 256",
         kAdl + HoldArrow(kLength, kUp, kHoldToTheEnd),
         {"000", "256", "000", "001", "000", "000", "000", "001"}},
        {"length down stops at 1",
         kAdl + ClickArrow(kLength, kDown),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
        {"length down pulls position and restart below the new length",
         kAdl + ClickArrow(kLength, kUp, 4) + ClickArrow(kPosition, kUp, 4) +
             ClickArrow(kRestart, kUp, 4) + ClickArrow(kLength, kDown),
         {"003", "004", "000", "001", "003", "000", "000", "001"}},
        {"length down to 1 pulls position and restart to 0",
         kAdl + ClickArrow(kLength, kUp, 4) + ClickArrow(kPosition, kUp, 4) +
             ClickArrow(kRestart, kUp, 2) + ClickArrow(kLength, kDown, 4),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
        {"length down shows the pattern of the position it moved to",
         kAdl + ClickArrow(kPatternCount, kUp, 2) + ClickArrow(kPattern, kUp, 2) +
             ClickArrow(kLength, kUp) + ClickArrow(kPosition, kUp) + ClickArrow(kLength, kDown),
         {"000", "001", "002", "003", "000", "000", "000", "001"}},
        {"pattern up stops below the pattern count",
         kAdl + ClickArrow(kPattern, kUp) + ClickArrow(kPatternCount, kUp, 2) +
             ClickArrow(kPattern, kUp, 3),
         {"000", "001", "002", "003", "000", "000", "000", "001"}},
        {"pattern down stops at 0",
         kAdl + ClickArrow(kPatternCount, kUp) + ClickArrow(kPattern, kUp) +
             ClickArrow(kPattern, kDown, 2),
         {"000", "001", "000", "002", "000", "000", "000", "001"}},
        {"the pattern field follows the order list from position to position",
         kAdl + ClickArrow(kPatternCount, kUp, 2) + ClickArrow(kPattern, kUp, 2) +
             ClickArrow(kLength, kUp) + ClickArrow(kPosition, kUp) + ClickArrow(kPattern, kUp) +
             ClickArrow(kPosition, kDown),
         {"000", "002", "002", "003", "000", "000", "000", "001"}},
        {"a new last position holds pattern 0",
         kAdl + ClickArrow(kPatternCount, kUp, 2) + ClickArrow(kLength, kUp) +
             ClickArrow(kPosition, kUp) + ClickArrow(kPattern, kUp, 2) +
             ClickArrow(kLength, kDown) + ClickArrow(kLength, kUp) + ClickArrow(kPosition, kUp),
         {"001", "002", "000", "003", "000", "000", "000", "001"}},
        {"num patt down lowers the current pattern and every order entry above the new last",
         kAdl + ClickArrow(kPatternCount, kUp, 2) + ClickArrow(kPattern, kUp, 2) +
             ClickArrow(kLength, kUp) + ClickArrow(kPosition, kUp) + ClickArrow(kPattern, kUp, 2) +
             ClickArrow(kPatternCount, kDown) + ClickArrow(kPosition, kDown),
         {"000", "002", "001", "002", "000", "000", "000", "001"}},
        {"num patt down stops at 1",
         kAdl + ClickArrow(kPatternCount, kDown),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
        {"num patt up stops at 256 with a large block",
         kAdl + HoldArrow(kPatternCount, kUp, kHoldToTheEnd),
         {"000", "001", "000", "256", "000", "000", "000", "001"}},
        {"num patt up stops at what an 80 KB block holds of one track",
         kAdl + HoldArrow(kPatternCount, kUp, kHoldToTheEnd),
         {"000", "001", "000", "254", "000", "000", "000", "001"},
         "--xms-kb 144"},
        {"num patt up stops at what an 80 KB block holds of 32 tracks",
         HoldArrow(kVoices, kUp, 300) + kAdl + ClickArrow(kPatternCount, kUp, 8),
         {"000", "001", "000", "007", "000", "000", "000", "032"},
         "--xms-kb 144"},
        {"restart up stops at the last position",
         kAdl + ClickArrow(kLength, kUp, 2) + ClickArrow(kRestart, kUp, 3),
         {"000", "003", "000", "001", "002", "000", "000", "001"}},
        {"restart down stops at 0",
         kAdl + ClickArrow(kLength, kUp) + ClickArrow(kRestart, kUp) +
             ClickArrow(kRestart, kDown, 2),
         {"000", "002", "000", "001", "000", "000", "000", "001"}},
        {"instrum up stops at nb instr",
         kAdl + ClickArrow(kInstrument, kUp) + ClickArrow(kInstrumentCount, kUp, 2) +
             ClickArrow(kInstrument, kUp, 3),
         {"000", "001", "000", "001", "000", "002", "002", "001"}},
        {"instrum down stops at 0",
         kAdl + ClickArrow(kInstrumentCount, kUp) + ClickArrow(kInstrument, kUp) +
             ClickArrow(kInstrument, kDown, 2),
         {"000", "001", "000", "001", "000", "000", "001", "001"}},
        {"nb instr down pulls instrum down with it",
         kAdl + ClickArrow(kInstrumentCount, kUp, 3) + ClickArrow(kInstrument, kUp, 3) +
             ClickArrow(kInstrumentCount, kDown),
         {"000", "001", "000", "001", "000", "002", "002", "001"}},
        {"nb instr down stops at 0",
         kAdl + ClickArrow(kInstrumentCount, kDown),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
        {"instruments are counted in hexadecimal",
         kAdl + ClickArrow(kInstrumentCount, kUp, 26) + ClickArrow(kInstrument, kUp, 26),
         {"000", "001", "000", "001", "000", "01A", "01A", "001"}},
        {"nb instr up stops at 256, shown as 100",
         kAdl + HoldArrow(kInstrumentCount, kUp, kHoldToTheEnd + 6),
         {"000", "001", "000", "001", "000", "000", "100", "001"}},
        {"fm voice up stops at 32",
         HoldArrow(kVoices, kUp, 300),
         {"000", "001", "000", "001", "000", "000", "000", "032"}},
        {"fm voice down stops at 1",
         ClickArrow(kVoices, kUp) + ClickArrow(kVoices, kDown, 2),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
        {"fm voice does nothing while a song is open",
         kAdl + ClickArrow(kVoices, kUp) + ClickArrow(kVoices, kDown),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
        {"the song fields do nothing without a song",
         ClickArrow(kLength, kUp) + ClickArrow(kPatternCount, kUp) +
             ClickArrow(kInstrumentCount, kUp) + ClickArrow(kRestart, kUp) +
             ClickArrow(kPosition, kUp) + ClickArrow(kPattern, kUp) + ClickArrow(kInstrument, kUp),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
        {"the DG VOICE arrows and the row below the panel do nothing",
         kAdl + ClickArrow(kDgVoice, kUp) + ClickArrow(kDgVoice, kDown) + Click(91, 109) +
             Click(99, 109),
         {"000", "001", "000", "001", "000", "000", "000", "001"}},
    };
    // NB INSTR starts at 0, not 1, so reaching 256 takes one step more than length or pattern
    // count; that is why its hold is 6 frames longer. Its panel value is hexadecimal: 26 clicks
    // show 01A and 256 shows 100.
    for (const FieldCase& c : cases) {
        BinaryRun run("wait idle\n" + c.actions + Settle() + Shot("end.png"), c.arguments);
        // A failed run ends the whole test here, as its shot could not be judged, while a wrong
        // panel below is reported and the next case still runs.
        ASSERT_EQ(run.status(), 0) << c.what << ": " << run.err();
        EXPECT_EQ(Panel(run.shot("end.png")), c.expected) << c.what;
    }
}

// Arrow zones are 8 pixels wide and 11 high with both bounds included: FM VOICE's up arrow is
// x 88..95, its down arrow x 96..103, both y 77..87; the label and the device column act not.
TEST(FieldActions, ArrowZonesIncludeBothBounds) {
    // `voices` is the value after this click and all those before it, because the steps share one
    // run. Inserting or moving a step changes what the later ones must expect.
    struct Step {
        int x, y;
        const char* voices;
    };
    // Opposite corners of the up arrow raise 1 to 3, and those of the down arrow bring it back to
    // 1. The next four clicks lie just outside the zones and leave 001. The last two show that
    // both arrows still answer, going to 002 and back. No device is chosen, since an open song
    // would block FM VOICE.
    const Step steps[] = {{88, 77, "002"}, {95, 87, "003"}, {96, 77, "002"},  {103, 87, "001"},
                          {95, 88, "001"}, {87, 80, "001"}, {104, 80, "001"}, {91, 76, "001"},
                          {88, 82, "002"}, {103, 82, "001"}};
    // Each click settles before its shot, so shot i shows the effect of step i and not that of a
    // later one.
    std::string script = "wait idle\n";
    for (size_t i = 0; i < std::size(steps); ++i)
        script += Click(steps[i].x, steps[i].y) + Settle() + Shot(std::to_string(i) + ".png");
    BinaryRun run(script);
    ASSERT_EQ(run.status(), 0) << run.err();
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(Panel(run.shot(std::to_string(i) + ".png"))[kVoices], steps[i].voices)
            << "click at " << steps[i].x << ", " << steps[i].y;
}

// Holding an arrow: one step at the press, the second 21 frames later, then one every 6 frames
// until the button goes up. FM VOICE counts the steps from 1.
TEST(FieldActions, AHeldArrowStepsAtOnceThenAfter21FramesThenEvery6) {
    // Within 45 frames a press taken in frame 1 steps at 1, 22, 28, 34 and 40, and one taken in
    // frame 2 steps at 2, 23, 29, 35 and 41: five steps either way. The 15 frames after the
    // release are longer than two repeat gaps, so a repeat that went on would be seen.
    constexpr int kHeldFrames = 45, kReleasedFrames = 15;
    // The pointer rests on the up arrow before the button goes down, and f0 records the value
    // before the press.
    std::string script = "wait idle\nmove 91 82\nwait 2\nshot f0.png\ndown left\n";
    for (int f = 1; f <= kHeldFrames + kReleasedFrames; ++f) {
        // The release comes before the wait of frame 46, so f45 is the last shot with the button
        // held.
        if (f == kHeldFrames + 1) script += "up left\n";
        script += "wait 1\n" + Shot("f" + std::to_string(f) + ".png");
    }
    BinaryRun run(script);
    ASSERT_EQ(run.status(), 0) << run.err();
    // A step is recorded as the number of the first frame whose value differs from that of the
    // frame before.
    std::vector<int> step_frames;
    std::string last = Panel(run.shot("f0.png"))[kVoices];
    EXPECT_EQ(last, "001");
    for (int f = 1; f <= kHeldFrames + kReleasedFrames; ++f) {
        std::string value = Panel(run.shot("f" + std::to_string(f) + ".png"))[kVoices];
        if (value != last) step_frames.push_back(f);
        last = value;
    }
    // Guards the read of step_frames[0] below, and makes sure that at least one repeat was seen.
    ASSERT_GE(step_frames.size(), 2u);
    int first = step_frames[0];
    EXPECT_LE(first, 2);  // the press is taken in the frame it happens or the next
    std::vector<int> expected;
    // The expected frames count from the observed first step, so a press taken one frame later
    // does not fail the test. `f += gap` runs before `gap = 6`, so 21 is used once and 6 from then
    // on.
    for (int f = first, gap = 21; f <= kHeldFrames; f += gap, gap = 6)
        expected.push_back(f);
    EXPECT_EQ(step_frames, expected);
    // The frame list shows when the value changed but not by how much. Starting from 1, five
    // single steps must end at 006, so a double step fails here. The "00" prefix fits while the
    // result has one digit.
    EXPECT_EQ(last, "00" + std::to_string(1 + static_cast<int>(expected.size())));
}

}  // namespace
}  // namespace voxar::shell::testing

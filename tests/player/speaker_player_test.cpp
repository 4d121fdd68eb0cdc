// The PC-speaker player at port level: PIT channel 2's divisor every tick, port 61h's gate and
// speaker bits, only the song's first track.
#include <gtest/gtest.h>

#include <vector>

#include "player_test_support.h"

namespace voxar::player {
namespace {

using testing::Bench;
using testing::Cell;
using testing::PortWrite;

constexpr uint8_t kA4 = 0x4A;  // divisor 0A98h

// The divisor written to port 42h at each tick (low byte, then high byte).
std::vector<uint16_t> Divisors(const Bench& bench) {
    const std::vector<PortWrite> writes = bench.PortWrites(0x42);
    std::vector<uint16_t> divisors;
    for (size_t i = 0; i + 1 < writes.size(); i += 2)
        divisors.push_back(static_cast<uint16_t>(writes[i + 1].value << 8 | writes[i].value));
    return divisors;
}

// Port 61h's speaker bits (0-1) after every write to it.
std::vector<uint8_t> SpeakerBits(const Bench& bench) {
    std::vector<uint8_t> bits;
    for (const PortWrite& w : bench.PortWrites(0x61))
        bits.push_back(w.value & 0x03);
    return bits;
}

TEST(SpeakerPlayer, SilentUntilTheFirstNoteWhileTheDivisorIsWrittenEveryTick) {
    Bench bench(2);
    bench.machine.cpu().out(0x61, 0x03);  // left on by someone before the start
    bench.SetCell(0, 2, 0, {kA4, 0, 0, 0});
    bench.StartSpeaker();
    EXPECT_EQ(SpeakerBits(bench), (std::vector<uint8_t>{0x03, 0x00}));
    bench.RunTicks(14);
    EXPECT_EQ(Divisors(bench).size(), 14u);
    for (size_t k = 0; k < 14; ++k)
        EXPECT_EQ(Divisors(bench)[k], 0x000F) << "tick " << k;  // no note yet
    EXPECT_EQ(SpeakerBits(bench).back(), 0x00);
    EXPECT_EQ(bench.PortWrites(0x43).size(), 1u);  // only the timer's start: 36h, no B6h

    bench.RunTicks(1);  // row 2: the note
    const std::vector<PortWrite> control = bench.PortWrites(0x43);
    EXPECT_EQ(control.back().value, 0xB6);
    EXPECT_EQ(SpeakerBits(bench).back(), 0x03);
    EXPECT_EQ(Divisors(bench).back(), 0x0A98);
    // The control word comes before the speaker bits, the divisor after both.
    EXPECT_LT(control.back().tick, bench.PortWrites(0x61).back().tick);
    EXPECT_LT(bench.PortWrites(0x61).back().tick, bench.PortWrites(0x42).back().tick);
}

// Started while PIT channel 0's output is low (the second half of the BIOS's 65536-tick period),
// the timer's control word raises it at once: a tick is due the moment interrupts come back. The
// start switches the speaker off before that, so the first row's note is heard.
TEST(SpeakerPlayer, ATickDueAtTheStartDoesNotLoseTheFirstNote) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {kA4, 0, 0, 0});
    bench.machine.run_until(40000);
    bench.machine.pit().advance_to(bench.machine.now());
    ASSERT_FALSE(bench.machine.pit().output(0));
    bench.StartSpeaker();
    EXPECT_EQ(bench.TicksHandled(), 1u);
    EXPECT_EQ(SpeakerBits(bench), (std::vector<uint8_t>{0x00, 0x03}));
    EXPECT_EQ(bench.player.TakeNoteFlag(0), 0xFF);
}

TEST(SpeakerPlayer, OnlyTrack0IsHeard) {
    Bench bench(3);
    bench.SetCell(0, 0, 1, {kA4, 0, 0, 0});
    bench.SetCell(0, 0, 2, {0x3A, 0, 0x1, 0x10});
    bench.StartSpeaker();
    bench.RunTicks(3);
    EXPECT_EQ(Divisors(bench), (std::vector<uint16_t>{0x000F, 0x000F, 0x000F}));
    EXPECT_EQ(SpeakerBits(bench), (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(bench.player.TakeNoteFlag(0), 0);
    EXPECT_EQ(bench.player.TakeNoteFlag(1), 0);
    EXPECT_EQ(bench.player.TakeNoteFlag(2), 0);
}

TEST(SpeakerPlayer, F02SwitchesTheSpeakerOffUntilTheNextNote) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {kA4, 0, 0, 0});
    bench.SetCell(0, 1, 0, {0, 0, 0xF, 0x02});
    bench.SetCell(0, 2, 0, {0x5A, 0, 0, 0});
    bench.StartSpeaker();
    bench.RunTicks(15);
    EXPECT_EQ(SpeakerBits(bench), (std::vector<uint8_t>{0x00, 0x03, 0x00, 0x03}));
    EXPECT_EQ(Divisors(bench)[13], 0x0A98);  // still written while silent
    EXPECT_EQ(Divisors(bench)[14], 0x054C);
}

struct PitchCase {
    const char* name;
    Cell cell;
    std::vector<uint16_t> divisors;  // of the first four ticks
};

// Raw divisors: a larger one is a lower tone, so 1XY raises the tone and 2XY lowers it.
TEST(SpeakerPlayer, PitchEffectsMoveTheDivisor) {
    const PitchCase cases[] = {
        {"1XY raises the tone", {kA4, 0, 0x1, 0x10}, {0x0A98, 0x0A88, 0x0A78, 0x0A68}},
        {"2XY lowers the tone", {kA4, 0, 0x2, 0x10}, {0x0A98, 0x0AA8, 0x0AB8, 0x0AC8}},
        {"3XY lowers it once", {kA4, 0, 0x3, 0x10}, {0x0AA8, 0x0AA8, 0x0AA8, 0x0AA8}},
        {"4XY raises it once", {kA4, 0, 0x4, 0x10}, {0x0A88, 0x0A88, 0x0A88, 0x0A88}},
        {"0XY alternates", {kA4, 0, 0x0, 0x10}, {0x0AA8, 0x0A88, 0x0AA8, 0x0A88}},
        {"5XY does nothing", {kA4, 0, 0x5, 0x10}, {0x0A98, 0x0A98, 0x0A98, 0x0A98}},
        {"the instrument byte is ignored", {kA4, 7, 0, 0}, {0x0A98, 0x0A98, 0x0A98, 0x0A98}},
    };
    for (const PitchCase& k : cases) {
        Bench bench(1);
        bench.SetInstrument(7, {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        bench.SetCell(0, 0, 0, k.cell);
        bench.StartSpeaker();
        bench.RunTicks(4);
        EXPECT_EQ(Divisors(bench), k.divisors) << k.name;
        EXPECT_TRUE(bench.opl.empty()) << k.name;
    }
}

TEST(SpeakerPlayer, NotesOutsideTheTableGiveDivisor0) {
    // Semitone 0 and 13..15, and octaves 8 and up, select the table's zero entries.
    for (uint8_t note : {0x40, 0x4D, 0x4F, 0x81, 0x8A, 0xFF}) {
        Bench bench(1);
        bench.SetCell(0, 0, 0, {note, 0, 0, 0});
        bench.StartSpeaker();
        bench.RunTicks(1);
        EXPECT_EQ(Divisors(bench), (std::vector<uint16_t>{0x0000})) << std::hex << int{note};
        EXPECT_EQ(SpeakerBits(bench).back(), 0x03);
    }
}

TEST(SpeakerPlayer, StopRestoresTheTimerAndSwitchesTheSpeakerOff) {
    Bench bench(1);
    bench.SetCell(0, 0, 0, {kA4, 0, 0, 0});
    const pc::FarPointer bios = bench.machine.cpu().vector(0x08);
    bench.StartSpeaker();
    bench.RunTicks(2);
    const size_t before = bench.ports.size();
    bench.player.StopSpeakerPlayer();
    EXPECT_EQ(bench.machine.cpu().vector(0x08), bios);
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    // Port 61h is written back as read, with bits 0-1 cleared; its upper bits are status.
    for (size_t i = before; i < bench.ports.size(); ++i) {
        const PortWrite& w = bench.ports[i];
        writes.push_back({w.port, w.port == 0x61 ? static_cast<uint8_t>(w.value & 0x03) : w.value});
    }
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {
        {0x21, 0xFF}, {0x43, 0x36}, {0x40, 0x00}, {0x40, 0x00}, {0x61, 0x00}, {0x21, 0xB8}};
    EXPECT_EQ(writes, expected);
    EXPECT_TRUE(bench.machine.cpu().interrupts_enabled());
}

}  // namespace
}  // namespace voxar::player

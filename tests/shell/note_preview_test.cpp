// What the pattern editor sounds for a typed note, as the real program's outputs hold it: the FM
// preview's register writes on channel 0 in --opl-log, the speaker preview's 11-frame tone in
// --wav and its timer and gate writes on the ports; notes past the tables sound nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "editor_run.h"

namespace voxar::shell::testing {
namespace {

struct Write {
    uint64_t tick = 0;
    int reg = 0, value = 0;
};
using Pairs = std::vector<std::pair<int, int>>;

std::vector<Write> ParseOplLog(const std::string& log) {
    std::vector<Write> writes;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Write w;
        std::string reg, value;
        fields >> w.tick >> reg >> value;
        if (reg == "end") break;
        w.reg = std::stoi(reg, nullptr, 16);
        w.value = std::stoi(value, nullptr, 16);
        writes.push_back(w);
    }
    return writes;
}

Pairs RegistersOf(const std::vector<Write>& writes) {
    Pairs pairs;
    for (const Write& w : writes)
        pairs.emplace_back(w.reg, w.value);
    return pairs;
}

// The chip's state before every preview: key off, waveform select on, timers and rhythm off.
const Pairs kResetWrites = {{0xB0, 0x00}, {0x01, 0x20}, {0x04, 0x00}, {0x08, 0x00}, {0xBD, 0xC0}};
// The default FM instrument's registers, in the preview's order (modulator, carrier alternately).
const Pairs kDefaultInstrumentWrites = {{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x10}, {0x43, 0x00},
                                        {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x77}, {0x83, 0x77},
                                        {0xC0, 0x00}, {0xE0, 0x00}, {0xE3, 0x00}};
const Pairs kSilence = {{0xB0, 0x00}, {0x43, 0xFF}};

Pairs Joined(std::initializer_list<Pairs> parts) {
    Pairs all;
    for (const Pairs& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Instrument 1 made the default FM instrument in the instrument editor, the kind switched back
// to 0 when `kind0`.
std::string DefaultInstrument(bool kind0) {
    return Instruments(1, 1) + OpenInstrument() + ClickTitle() + (kind0 ? ClickTitle() : "") +
           ClickExit();
}

struct FmCase {
    const char* name;
    std::string before_edit;
    std::string keys;
    Pairs writes;
};

TEST(NotePreview, TheFmPreviewsRegisterWritesOnChannel0) {
    const FmCase cases[] = {
        {"A-4 with the default instrument", DefaultInstrument(false), Repeat("f2", 4) + Keys({"h"}),
         Joined({kResetWrites, kDefaultInstrumentWrites, {{0xA0, 0x41}, {0xB0, 0x32}}, kSilence})},
        {"the instrument's values whatever its kind", DefaultInstrument(true), Keys({"q"}),
         Joined({kResetWrites, kDefaultInstrumentWrites, {{0xA0, 0x57}, {0xB0, 0x21}}, kSilence})},
        {"without an instrument only the note", "", Repeat("f2", 7) + Keys({"j"}),
         Joined({kResetWrites, {{0xA0, 0x87}, {0xB0, 0x3E}}, kSilence})},
        {"octave 8 keys on F-number 0", "", Repeat("f2", 8) + Keys({"q"}),
         Joined({kResetWrites, {{0xA0, 0x00}, {0xB0, 0x20}}, kSilence})},
        {"octave 15, past the table, keys on F-number 0", "", Repeat("f2", 15) + Keys({"j"}),
         Joined({kResetWrites, {{0xA0, 0x00}, {0xB0, 0x20}}, kSilence})},
        {"a key that is no note writes nothing", "", Keys({"x", "space"}), kSilence},
        {"two notes, each its whole sequence", "", Keys({"q", "w"}),
         Joined({kResetWrites,
                 {{0xA0, 0x57}, {0xB0, 0x21}},
                 kResetWrites,
                 {{0xA0, 0x6B}, {0xB0, 0x21}},
                 kSilence})},
    };
    for (const FmCase& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryRun run(NewSong(2) + c.before_edit + kEditPattern + c.keys + Keys({"esc"}),
                      "--opl-log opl.log");
        ASSERT_EQ(run.status(), 0) << run.err();
        const std::vector<Write> writes = ParseOplLog(run.file("opl.log"));
        EXPECT_EQ(RegistersOf(writes), c.writes);
        // With the waits: six status reads after the index, a counter poll after the value.
        for (size_t i = 1; i < writes.size(); ++i)
            EXPECT_GE(writes[i].tick - writes[i - 1].tick, 12u) << i;
    }
}

// The waits follow the last FM start: none after a play on the Sound Blaster Pro, whose writes
// go back to back (data to data: one index and one data write, a tick each).
TEST(NotePreview, TheFmPreviewsWaitsFollowTheDeviceLastPlayed) {
    for (const bool after_sbp : {true, false}) {
        SCOPED_TRACE(after_sbp ? "after a play on SBP" : "after a play on ADL");
        BinaryRun run(NewSong(after_sbp ? 4 : 2) + ClickMenu(0, 0) + "wait 10\n" + Keys({"esc"}) +
                          kEditPattern + Keys({"q", "esc"}),
                      "--opl-log opl.log");
        ASSERT_EQ(run.status(), 0) << run.err();
        std::vector<Write> writes = ParseOplLog(run.file("opl.log"));
        // The preview's seven writes and the silence are the last nine.
        ASSERT_GE(writes.size(), 9u);
        writes.erase(writes.begin(), writes.end() - 9);
        EXPECT_EQ(RegistersOf(writes),
                  Joined({kResetWrites, {{0xA0, 0x57}, {0xB0, 0x21}}, kSilence}));
        for (size_t i = 1; i < 7; ++i) {
            if (after_sbp) {
                EXPECT_EQ(writes[i].tick - writes[i - 1].tick, 2u) << i;
            } else {
                EXPECT_GE(writes[i].tick - writes[i - 1].tick, 12u) << i;
            }
        }
    }
}

struct Samples {
    std::vector<int16_t> values;
};
Samples ReadWav(const std::string& bytes) {
    Samples s;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        s.values.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                static_cast<uint8_t>(bytes[i + 1]) << 8));
    return s;
}

// The tone's crossings of its middle level where the signal swings by more than half the full
// scale within a 2-ms window: the first and the last, and how many.
struct Tone {
    size_t first = 0, last = 0, crossings = 0;
};
Tone FindTone(const std::vector<int16_t>& v) {
    constexpr size_t kWindow = 96;
    Tone tone;
    for (size_t i = 0; i + kWindow < v.size(); i += kWindow / 2) {
        const auto [lo, hi] = std::minmax_element(v.begin() + static_cast<long>(i),
                                                  v.begin() + static_cast<long>(i + kWindow));
        if (*hi - *lo < 16000) continue;
        const int middle = (*hi + *lo) / 2;
        for (size_t j = i; j < i + kWindow / 2; ++j) {
            if ((v[j] < middle) == (v[j + 1] < middle)) continue;
            if (tone.crossings == 0) tone.first = j;
            tone.last = j;
            ++tone.crossings;
        }
    }
    return tone;
}

TEST(NotePreview, TheSpeakerPreviewIsAnElevenFrameTone) {
    // A-4 on the speaker: divisor 0A98h, 1 193 182 / 2712 = 439.96 Hz.
    BinaryRun run(NewSong(1) + kEditPattern + Repeat("f2", 4) + Keys({"h"}) + "wait 20\n",
                  "--wav out.wav");
    ASSERT_EQ(run.status(), 0) << run.err();
    const Samples wav = ReadWav(run.file("out.wav"));
    const Tone tone = FindTone(wav.values);
    ASSERT_GT(tone.crossings, 100u);
    const double seconds = static_cast<double>(tone.last - tone.first) / 48000.0;
    const double hz = static_cast<double>(tone.crossings - 1) / 2.0 / seconds;
    EXPECT_NEAR(hz, 1193182.0 / 2712.0, 3.0);
    // 11 frames of 359200 dots at 25.175 MHz, within one period of the tone.
    const double frames = 11.0 * 359200.0 / 25175000.0;
    EXPECT_NEAR(seconds, frames, 1.0 / 440.0);
}

TEST(NotePreview, AnOctaveBeyondTheSpeakerTableIsSilent) {
    BinaryRun run(NewSong(1) + kEditPattern + Repeat("f2", 8) + Keys({"q"}) + Repeat("f2", 4) +
                      Keys({"up", "q"}) + "wait 20\n",
                  "--wav out.wav");
    ASSERT_EQ(run.status(), 0) << run.err();
    EXPECT_EQ(FindTone(ReadWav(run.file("out.wav")).values).crossings, 0u);
}

struct PortWrite {
    uint64_t tick;
    uint16_t port;
    uint8_t value;
};

TEST(NotePreview, TheSpeakerPreviewsTimerAndGateWrites) {
    pc::Pc pc(VoxarConfig());
    std::vector<PortWrite> writes;
    bool recording = false;
    pc.ports().set_write_observer([&](uint16_t port, pc::Tick tick, uint8_t value) {
        if (recording && (port == 0x42 || port == 0x43 || port == 0x61))
            writes.push_back({tick, port, value});
    });
    // C-5, then C-8 (no table entry), then C#0 (FFFFh).
    RunInProcess(
        pc,
        {{NewSong(1) + kEditPattern + Repeat("f2", 5), [&](pc::Pc&) { recording = true; }},
         {Keys({"q"}) + Repeat("f2", 3) + Keys({"q"}) + Repeat("f1", 8) + Keys({"w"}), nullptr}});
    ASSERT_EQ(writes.size(), 10u);
    const std::pair<uint16_t, uint8_t> expected[] = {
        {0x43, 0xB6}, {0x42, 0xE8}, {0x42, 0x08}, {0x61, 0x03}, {0x61, 0x00},
        {0x43, 0xB6}, {0x42, 0xFF}, {0x42, 0xFF}, {0x61, 0x03}, {0x61, 0x00}};
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].port, expected[i].first) << i;
        EXPECT_EQ(writes[i].value & 0x03, expected[i].second & 0x03) << i;
        if (expected[i].first != 0x61) {
            EXPECT_EQ(writes[i].value, expected[i].second) << i;
        }
    }
    // Gate on to gate off: 11 frames of 17 024.5 ticks, give or take the port accesses.
    for (size_t on : {3u, 8u}) {
        const double ticks = static_cast<double>(writes[on + 1].tick - writes[on].tick);
        EXPECT_NEAR(ticks, 11 * 359200.0 * 1193182.0 / 25175000.0, 16.0) << on;
    }
}

}  // namespace
}  // namespace voxar::shell::testing

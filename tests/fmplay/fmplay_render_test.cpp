// fmplay with a song from the command line, and its renders: sound files that hold the headless
// capture sample for sample, the length after the song's returns to its restart position, the VGM
// file read back against the register log of the same run, and the refusals.
#include <gtest/gtest.h>

#include <pty.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fmplay_run.h"
#include "pc/timing.h"
#include "song_file.h"

namespace voxar::fmplay::testing {
namespace {

namespace fs = std::filesystem;

constexpr pc::Tick kTailTicks = 2 * pc::kPitInputHz;
constexpr pc::Tick kCapTicks = 30ull * 60 * pc::kPitInputHz;

// Three positions of one track, each pattern with its own note on row 0 and row 32; the walk
// goes back to position 1. A timer tick of 2000h, 4 ticks a row: 1.76 s a position.
constexpr uint16_t kDivisor = 0x2000;
constexpr pc::Tick kRowTicks = 4 * kDivisor;
const uint8_t kPatternNotes[] = {0x31, 0x45, 0x58};

SongFile LoopingSong() {
    SongFile song;
    song.patterns = 3;
    song.length = 3;
    song.restart = 1;
    song.divisor = kDivisor;
    song.order = {0, 1, 2};
    for (uint8_t p = 0; p < 3; ++p) {
        song.cells.push_back({p, 0, 0, kPatternNotes[p], 1, 0, 0});
        song.cells.push_back({p, 32, 0, kPatternNotes[p], 1, 0, 0});
    }
    return song;
}

// The ticks of the key-ons of pattern p's note on row 0 (the first of each pass through it).
std::vector<pc::Tick> RowZeroKeyOns(const OplTrace& trace, uint8_t pattern) {
    std::vector<KeyOn> keys = KeyOns(trace);
    std::vector<pc::Tick> out;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Key-ons alternate row 0 and row 32 within a position: positions 0, 1, 2, 1, 2, ...
        const size_t position = (i / 2) == 0 ? 0 : 1 + ((i / 2) - 1) % 2;
        if (position == pattern && i % 2 == 0) out.push_back(keys[i].tick);
    }
    return out;
}

// A timer tick's writes lie within this much of one another, and ticks are a divisor apart.
constexpr pc::Tick kHandlerSpan = kDivisor / 2;

// The first write of the timer tick that holds the write at `index`.
size_t FirstOfItsTick(const OplTrace& trace, size_t index) {
    while (index > 0 && trace.writes[index].tick - trace.writes[index - 1].tick < kHandlerSpan)
        --index;
    return index;
}
size_t IndexOf(const OplTrace& trace, pc::Tick tick) {
    for (size_t i = 0; i < trace.writes.size(); ++i)
        if (trace.writes[i].tick == tick) return i;
    ADD_FAILURE() << "no write at tick " << tick;
    return 0;
}

struct Sound {
    int rate = 0;
    std::vector<int16_t> samples;
};
std::optional<Sound> ReadSound(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return std::nullopt;
    Sound sound;
    sound.rate = info.samplerate;
    sound.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_read_short(file, sound.samples.data(), static_cast<sf_count_t>(sound.samples.size()));
    sf_close(file);
    return sound;
}

// --seconds for a span of exactly `ticks`: enough digits that it rounds back to them.
std::string SecondsFor(pc::Tick ticks) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9f", static_cast<double>(ticks) / pc::kPitInputHz);
    return text;
}

// --- the VGM file, read by this test's own reader ------------------------------------------

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

struct VgmWrite {
    uint64_t sample;
    uint8_t reg, value;
};
struct Vgm {
    uint32_t version = 0, clock = 0, total = 0, loop_samples = 0;
    uint32_t eof_offset = 0;
    std::vector<VgmWrite> writes;
    uint64_t end_sample = 0;                   // the sum of the waits
    std::optional<uint64_t> loop_sample;       // the time at the loop offset
    std::optional<size_t> writes_before_loop;  // how many writes precede it
    std::vector<std::string> gd3;              // the eleven strings, ASCII
    uint32_t gd3_version = 0;
    std::string error;
};

Vgm ReadVgm(const std::string& bytes) {
    Vgm vgm;
    if (bytes.size() < 0x80 || bytes.compare(0, 4, "Vgm ") != 0) {
        vgm.error = "not a VGM file";
        return vgm;
    }
    vgm.eof_offset = Le32(bytes, 0x04);
    vgm.version = Le32(bytes, 0x08);
    vgm.total = Le32(bytes, 0x18);
    const uint32_t loop_offset = Le32(bytes, 0x1C);
    vgm.loop_samples = Le32(bytes, 0x20);
    vgm.clock = Le32(bytes, 0x50);
    const size_t loop_at = loop_offset == 0 ? 0 : 0x1C + loop_offset;
    size_t at = 0x34 + Le32(bytes, 0x34);
    uint64_t t = 0;
    while (at < bytes.size()) {
        if (loop_at != 0 && at == loop_at) {
            vgm.loop_sample = t;
            vgm.writes_before_loop = vgm.writes.size();
        }
        const auto command = static_cast<uint8_t>(bytes[at]);
        if (command == 0x5A && at + 2 < bytes.size()) {
            vgm.writes.push_back(
                {t, static_cast<uint8_t>(bytes[at + 1]), static_cast<uint8_t>(bytes[at + 2])});
            at += 3;
        } else if (command == 0x61 && at + 2 < bytes.size()) {
            t += static_cast<uint8_t>(bytes[at + 1]) | static_cast<uint8_t>(bytes[at + 2]) << 8;
            at += 3;
        } else if (command == 0x62 || command == 0x63) {
            t += command == 0x62 ? 735 : 882;
            ++at;
        } else if (command >= 0x70 && command <= 0x7F) {
            t += command - 0x6F;
            ++at;
        } else if (command == 0x66) {
            break;
        } else {
            vgm.error = "unknown command " + std::to_string(command) + " at " + std::to_string(at);
            return vgm;
        }
    }
    vgm.end_sample = t;
    if (loop_at != 0 && !vgm.loop_sample) vgm.error = "the loop offset is not at a command";
    const size_t gd3_at = 0x14 + Le32(bytes, 0x14);
    if (gd3_at + 12 > bytes.size() || bytes.compare(gd3_at, 4, "Gd3 ") != 0) {
        vgm.error = "no GD3 tag";
        return vgm;
    }
    vgm.gd3_version = Le32(bytes, gd3_at + 4);
    const size_t strings_end = gd3_at + 12 + Le32(bytes, gd3_at + 8);
    std::string text;
    for (size_t i = gd3_at + 12; i + 1 < strings_end && i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                                                static_cast<uint8_t>(bytes[i + 1]) << 8);
        if (unit == 0) {
            vgm.gd3.push_back(text);
            text.clear();
        } else {
            text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
    }
    if (strings_end != bytes.size()) vgm.error = "the file does not end with its GD3 tag";
    return vgm;
}

constexpr uint64_t SampleAt(pc::Tick tick) {
    return tick * 44100 / pc::kPitInputHz;
}

// Every VGM write is the log's write of the same index, at the sample its tick falls in.
void ExpectWritesOfTheLog(const Vgm& vgm, const OplTrace& trace, size_t count) {
    ASSERT_LE(count, trace.writes.size());
    ASSERT_EQ(vgm.writes.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const LoggedWrite& w = trace.writes[i];
        ASSERT_EQ(vgm.writes[i].sample, SampleAt(w.tick)) << "write " << i;
        ASSERT_EQ(vgm.writes[i].reg, w.reg) << "write " << i;
        ASSERT_EQ(vgm.writes[i].value, w.value) << "write " << i;
    }
}

// --- a song from the command line ---------------------------------------------------------

// The song named on the command line plays as if it were ZUZOVIZ.VXR, over a ZUZOVIZ.VXR of the
// folder, and the file is left as it was, however the program opens it.
TEST(FmplaySong, TheNamedFilePlaysAsItsSongAndStaysAsItWas) {
    SongFile named = LoopingSong();
    SongFile other = LoopingSong();
    other.cells[0].note = 0x21;
    const std::string script = "wait 20\nkey space\nwait 5\n";
    const SongRun reference = PlaySong(named.Bytes(), script);
    ASSERT_EQ(reference.outcome.status, 0) << reference.outcome.err;
    ASSERT_FALSE(reference.trace.writes.empty());

    ScratchFolder folder;
    fs::create_directory(folder.path() / "songs");
    const std::string song = folder.file("songs/My Song.vxr");
    WriteFile(song, named.Bytes());
    WriteFile(folder.file("ZUZOVIZ.VXR"), other.Bytes());
    WriteFile(folder.file("s.txt"), script);
    const auto written = fs::last_write_time(song);
    Outcome o = RunFmplayBinary(folder,
                                "'songs/My Song.vxr' --headless --script s.txt "
                                "--opl-log opl.log");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const OplTrace trace = ParseOplLog(ReadFile(folder.file("opl.log")).value_or(""));
    ASSERT_EQ(trace.writes.size(), reference.trace.writes.size());
    for (size_t i = 0; i < trace.writes.size(); ++i) {
        EXPECT_EQ(trace.writes[i].tick, reference.trace.writes[i].tick) << i;
        EXPECT_EQ(trace.writes[i].value, reference.trace.writes[i].value) << i;
    }
    EXPECT_EQ(ReadFile(song), named.Bytes());
    EXPECT_EQ(fs::last_write_time(song), written);
    EXPECT_EQ(ReadFile(folder.file("ZUZOVIZ.VXR")), other.Bytes());
}

TEST(FmplaySong, ASongThatCannotBeReadEndsWithStatusOneAndSaysSo) {
    ScratchFolder folder;
    fs::create_directory(folder.path() / "a folder.vxr");
    WriteFile(folder.file("s.txt"), "wait 5\n");
    for (const std::string name : {"missing.vxr", "'a folder.vxr'"}) {
        for (const std::string mode : {"--headless --script s.txt", "--render out.wav"}) {
            Outcome o = RunFmplayBinary(folder, name + " " + mode);
            EXPECT_EQ(o.status, 1) << name << " " << mode;
            EXPECT_NE(o.err.find("fmplay: cannot read the song"), std::string::npos) << o.err;
            EXPECT_FALSE(fs::exists(folder.file("out.wav")));
        }
    }
}

// --- renders ------------------------------------------------------------------------------

// At 48000 Hz the render is the headless capture of the same span, sample for sample, as WAV and
// as FLAC; and it prints nothing when standard error is not a terminal.
TEST(FmplayRender, WavAndFlacHoldTheHeadlessCaptureSampleForSample) {
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), LoopingSong().Bytes());
    WriteFile(folder.file("s.txt"), "wait 300\n");
    Outcome h = RunFmplayBinary(folder,
                                "tune.vxr --headless --script s.txt --wav h.wav "
                                "--opl-log h.log");
    ASSERT_EQ(h.status, 0) << h.err;
    const std::optional<pc::Tick> end =
        ParseOplLog(ReadFile(folder.file("h.log")).value_or("")).end;
    ASSERT_TRUE(end);
    Outcome r = RunFmplayBinary(folder, "tune.vxr --render r.wav --seconds " + SecondsFor(*end));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(folder.file("r.wav")), ReadFile(folder.file("h.wav")));
    Outcome f = RunFmplayBinary(folder, "tune.vxr --render r.FLAC --seconds " + SecondsFor(*end));
    EXPECT_EQ(f.status, 0) << f.err;
    const std::optional<Sound> capture = ReadSound(folder.file("h.wav"));
    const std::optional<Sound> flac = ReadSound(folder.file("r.FLAC"));
    ASSERT_TRUE(capture && flac);
    EXPECT_EQ(ReadFile(folder.file("r.FLAC")).value_or("").substr(0, 4), "fLaC");
    EXPECT_EQ(flac->rate, 48000);
    EXPECT_GT(capture->samples.size(), 48000u * 4);
    EXPECT_TRUE(flac->samples == capture->samples);
    // Not silence: the test would prove nothing.
    EXPECT_NE(std::count(capture->samples.begin(), capture->samples.end(), 0),
              static_cast<long>(capture->samples.size()));
}

// --seconds ends the render at the tick nearest to it; --rate sets the file's rate, and the file
// holds that span.
TEST(FmplayRender, SecondsEndAtTheirTickAtTheRateAsked) {
    struct Case {
        const char* seconds;
        int rate;
    } cases[] = {{"1.5", 48000}, {"0.25", 44100}, {"3", 8000}, {"2.000001", 96000}, {"25", 44100}};
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), LoopingSong().Bytes());
    for (const Case& k : cases) {
        Outcome o = RunFmplayBinary(folder, std::string("tune.vxr --render out.wav --seconds ") +
                                                k.seconds + " --rate " + std::to_string(k.rate) +
                                                " --opl-log out.log");
        ASSERT_EQ(o.status, 0) << o.err;
        const double seconds = std::stod(k.seconds);
        const auto ticks = static_cast<pc::Tick>(std::llround(seconds * pc::kPitInputHz));
        EXPECT_EQ(ParseOplLog(ReadFile(folder.file("out.log")).value_or("")).end, ticks)
            << k.seconds;
        std::optional<Sound> sound = ReadSound(folder.file("out.wav"));
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->rate, k.rate);
        // The chip's samples up to the end, at the file's rate, within the resampler's rounding.
        const double expected =
            static_cast<double>(ticks / pc::kTicksPerOplSample) * k.rate / 49716.0;
        EXPECT_NEAR(static_cast<double>(sound->samples.size()), expected, 3.0) << k.seconds;
    }
}

// --loops N ends 2 s after the first row of the restart position plays for the Nth time after
// the walk came back to it; the default is one.
TEST(FmplayRender, LoopsEndAfterTheNthReturnToTheRestartPositionAndTheTail) {
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), LoopingSong().Bytes());
    for (int loops : {1, 2}) {
        const std::string extra = loops == 1 ? "" : " --loops 2";
        Outcome o = RunFmplayBinary(folder, "tune.vxr --render out.wav --opl-log out.log" + extra);
        ASSERT_EQ(o.status, 0) << o.err;
        const OplTrace trace = ParseOplLog(ReadFile(folder.file("out.log")).value_or(""));
        ASSERT_TRUE(trace.end);
        // Position 1's row 0: once on the way in, then at every return.
        const std::vector<pc::Tick> restarts = RowZeroKeyOns(trace, 1);
        ASSERT_EQ(restarts.size(), static_cast<size_t>(loops) + 1) << loops;
        const pc::Tick loop_point = restarts.back();
        EXPECT_GE(*trace.end, loop_point + kTailTicks - kRowTicks) << loops;
        EXPECT_LE(*trace.end, loop_point + kTailTicks) << loops;
        std::optional<Sound> sound = ReadSound(folder.file("out.wav"));
        ASSERT_TRUE(sound);
        EXPECT_NEAR(static_cast<double>(sound->samples.size()),
                    static_cast<double>(*trace.end) / pc::kPitInputHz * 48000, 48.0);
    }
}

// A song whose walk never comes back to its restart position ends at the cap, 30 minutes.
TEST(FmplayRender, ASongThatNeverReturnsEndsAtTheCap) {
    SongFile song = LoopingSong();
    song.restart = 0;
    song.cells.push_back({2, 10, 0, 0, 0, 0xC, 0x01});  // position 2 jumps to 1, never to 0
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), song.Bytes());
    Outcome o = RunFmplayBinary(folder, "tune.vxr --vgm out.vgm --opl-log out.log");
    ASSERT_EQ(o.status, 0) << o.err;
    const OplTrace trace = ParseOplLog(ReadFile(folder.file("out.log")).value_or(""));
    EXPECT_EQ(trace.end, kCapTicks);
    const Vgm vgm = ReadVgm(ReadFile(folder.file("out.vgm")).value_or(""));
    EXPECT_EQ(vgm.error, "");
    EXPECT_EQ(vgm.total, SampleAt(kCapTicks));
    EXPECT_FALSE(vgm.loop_sample);
    EXPECT_EQ(vgm.loop_samples, 0u);
}

TEST(FmplayRender, BadOptionsEndWithStatusTwoAndSaySo) {
    struct Case {
        std::string arguments, message;
    } cases[] = {
        {"tune.vxr --render out.mp3", "must end in .wav or .flac"},
        {"tune.vxr --render out.wav --seconds 0", "--seconds takes a length above 0"},
        {"tune.vxr --render out.wav --seconds -1", "--seconds takes a length above 0"},
        {"tune.vxr --render out.wav --seconds x", "--seconds"},
        {"tune.vxr --render out.wav --seconds 90000", "--seconds takes a length above 0"},
        {"tune.vxr --render out.wav --seconds 50000", "a WAV file at 48000 Hz holds at most"},
        {"tune.vxr --render out.wav --loops 0", "--loops"},
        {"tune.vxr --render out.wav --seconds 2 --loops 2", "--seconds excludes --loops"},
        {"tune.vxr --render out.wav --rate 4000", "--rate"},
        {"tune.vxr --vgm out.vgm --rate 44100", "--rate needs --render"},
        {"tune.vxr --seconds 2", "--seconds needs --render or --vgm"},
        {"tune.vxr --loops 2", "--loops needs --render or --vgm"},
        {"tune.vxr --opl-log out.log", "--opl-log needs --headless, --render or --vgm"},
        {"tune.vxr --render out.wav --headless --script s.txt", "excludes"},
        {"tune.vxr --render out.wav --vgm out.wav", "are the same file"},
        {"tune.vxr --render tune.vxr", "'tune.vxr' and SONG 'tune.vxr' are the same file"},
        {"tune.vxr --vgm ''", "--vgm needs a file name"},
        {"tune.vxr other.vxr", "other.vxr"},
    };
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), LoopingSong().Bytes());
    WriteFile(folder.file("s.txt"), "wait 5\n");
    for (const Case& k : cases) {
        Outcome o = RunFmplayBinary(folder, k.arguments);
        EXPECT_EQ(o.status, 2) << k.arguments;
        EXPECT_NE(o.err.find(k.message), std::string::npos) << k.arguments << ": " << o.err;
        for (const char* name : {"out.wav", "out.vgm", "out.log", "out.mp3"})
            EXPECT_FALSE(fs::exists(folder.file(name))) << k.arguments;
    }
    EXPECT_EQ(ReadFile(folder.file("tune.vxr")), LoopingSong().Bytes());
}

// An output that cannot be written, or a song the player refuses, leaves every old file as it
// was: a read-only file, a disk that fails in the middle, a song of 33 tracks.
TEST(FmplayRender, AFailedRenderKeepsTheOldFiles) {
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), LoopingSong().Bytes());
    SongFile wide = LoopingSong();
    wide.tracks = 33;
    WriteFile(folder.file("wide.vxr"), wide.Bytes());
    for (const char* name : {"old.wav", "old.vgm", "old.log", "locked.flac"})
        WriteFile(folder.file(name), "OLD");
    chmod(folder.file("locked.flac").c_str(), 0444);

    Outcome locked = RunFmplayBinary(folder, "tune.vxr --render locked.flac --seconds 1");
    EXPECT_EQ(locked.status, 2);
    EXPECT_NE(locked.err.find("locked.flac"), std::string::npos) << locked.err;

    Outcome full = RunFmplayBinary(
        folder, "tune.vxr --render old.wav --vgm /dev/full --opl-log old.log --seconds 2");
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("/dev/full"), std::string::npos) << full.err;

    Outcome refused =
        RunFmplayBinary(folder, "wide.vxr --render old.wav --vgm old.vgm --opl-log old.log");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("HAS MORE THAN 32 TRACKS"), std::string::npos) << refused.err;

    for (const char* name : {"old.wav", "old.vgm", "old.log", "locked.flac"})
        EXPECT_EQ(ReadFile(folder.file(name)), "OLD") << name;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".voxar-save", 0), std::string::npos)
            << entry.path();
}

// On a terminal the render shows its progress on standard error, and clears the line at the end.
TEST(FmplayRender, OnATerminalAProgressLineIsShownAndClearedAtTheEnd) {
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), LoopingSong().Bytes());
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        execl(FMPLAY_BINARY, FMPLAY_BINARY, "tune.vxr", "--render", "out.wav", "--seconds", "120",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<size_t>(got));
    int raw = 0;
    waitpid(pid, &raw, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << shown;
    EXPECT_NE(shown.find("rendering ["), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 2:00"), std::string::npos) << shown;
    const std::string cleared = "\r\033[K";
    ASSERT_GE(shown.size(), cleared.size());
    EXPECT_EQ(shown.substr(shown.size() - cleared.size()), cleared);
    EXPECT_TRUE(ReadSound(folder.file("out.wav")));
}

// --- VGM ----------------------------------------------------------------------------------

// A fixed length: every write of the log and its time, the header's fields and the tag.
TEST(FmplayVgm, EveryWriteAndTimeIsTheRegisterLogs) {
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), LoopingSong().Bytes());
    Outcome o = RunFmplayBinary(
        folder, "tune.vxr --vgm out.vgm --render out.wav --opl-log out.log --seconds 4.5");
    ASSERT_EQ(o.status, 0) << o.err;
    const OplTrace trace = ParseOplLog(ReadFile(folder.file("out.log")).value_or(""));
    const std::string bytes = ReadFile(folder.file("out.vgm")).value_or("");
    const Vgm vgm = ReadVgm(bytes);
    ASSERT_EQ(vgm.error, "");
    EXPECT_GE(vgm.version, 0x151u);
    EXPECT_EQ(vgm.clock, 3579545u);
    EXPECT_EQ(vgm.eof_offset + 4, bytes.size());
    ASSERT_TRUE(trace.end);
    EXPECT_EQ(*trace.end, 4.5 * pc::kPitInputHz);
    ExpectWritesOfTheLog(vgm, trace, trace.writes.size());
    EXPECT_GT(vgm.writes.size(), 50u);
    EXPECT_EQ(vgm.total, SampleAt(*trace.end));
    EXPECT_EQ(vgm.end_sample, vgm.total);
    EXPECT_FALSE(vgm.loop_sample);
    EXPECT_EQ(vgm.gd3_version, 0x100u);
    EXPECT_EQ(vgm.gd3, (std::vector<std::string>{"TEST", "TEST", "voxar", "voxar", "PC / OPL2",
                                                 "PC / OPL2", "", "", "", "fmplay", ""}));
}

// After the loops, the data runs to the last return and loops back to the entry before it: both
// at the first write of the timer tick that played the restart position's row 0.
TEST(FmplayVgm, TheLoopRunsFromTheRestartPositionToItsReturn) {
    ScratchFolder folder;
    WriteFile(folder.file("tune.vxr"), LoopingSong().Bytes());
    for (int loops : {1, 2}) {
        Outcome o = RunFmplayBinary(
            folder, "tune.vxr --vgm out.vgm --opl-log out.log --loops " + std::to_string(loops));
        ASSERT_EQ(o.status, 0) << o.err;
        const OplTrace trace = ParseOplLog(ReadFile(folder.file("out.log")).value_or(""));
        const Vgm vgm = ReadVgm(ReadFile(folder.file("out.vgm")).value_or(""));
        ASSERT_EQ(vgm.error, "");
        const std::vector<pc::Tick> restarts = RowZeroKeyOns(trace, 1);
        ASSERT_EQ(restarts.size(), static_cast<size_t>(loops) + 1);
        const size_t loop_start = FirstOfItsTick(trace, IndexOf(trace, restarts[loops - 1]));
        const size_t loop_end = FirstOfItsTick(trace, IndexOf(trace, restarts[loops]));
        ExpectWritesOfTheLog(vgm, trace, loop_end);
        ASSERT_TRUE(vgm.loop_sample);
        EXPECT_EQ(vgm.writes_before_loop, loop_start);
        // The loop point's time lies between the tick's first write and the write before it.
        EXPECT_LE(*vgm.loop_sample, SampleAt(trace.writes[loop_start].tick));
        EXPECT_GE(*vgm.loop_sample, SampleAt(trace.writes[loop_start - 1].tick));
        EXPECT_LE(vgm.total, SampleAt(trace.writes[loop_end].tick));
        EXPECT_GE(vgm.total, SampleAt(trace.writes[loop_end - 1].tick));
        EXPECT_EQ(vgm.end_sample, vgm.total);
        EXPECT_EQ(vgm.loop_samples, vgm.total - *vgm.loop_sample);
        // One pass through positions 1 and 2.
        EXPECT_NEAR(static_cast<double>(vgm.loop_samples),
                    2 * 64 * kRowTicks * 44100.0 / pc::kPitInputHz, 44100 * 0.01);
    }
}

}  // namespace
}  // namespace voxar::fmplay::testing

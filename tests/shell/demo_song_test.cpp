// The demo song a new user meets first (demo/ZUZOVIZ.VXR and its instruments as sample files):
// the committed files are what the generator writes, byte for byte; they are what the program's
// own SAVE VXR and SAVE SPL write for that song; and the song loads through the menu with the
// panel values it was made with and plays: sound that is neither silent nor clipped, notes on
// every one of the nine FM channels.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/test_files.h"
#include "main_screen_run.h"

namespace voxar::shell::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLoadVxr = ClickMenu(1, 2);
const std::string kSaveVxr = ClickMenu(1, 3);
const std::string kSaveSpl = ClickMenu(2, 3);
const std::string kPlay = ClickMenu(0, 0);
// The instruments in song order, as the generator names their files.
const std::vector<std::string> kSampleFiles = {"LEAD", "ECHOLEAD", "BELL",     "PAD",    "BASS",
                                               "KICK", "SNARE",    "HATCLOSE", "HATOPEN"};
constexpr int kFramesPerSecond = 70;
constexpr long kTicksPerSecond = 70;  // the player's timer at the default divisor 428Fh

std::string Committed(const std::string& name) {
    const auto bytes = host::testing::ReadFile(std::string(VOXAR_DEMO_DIR) + "/" + name);
    EXPECT_TRUE(bytes.has_value()) << "demo/" << name << " is missing";
    return bytes.value_or("");
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// voxar run headless in `folder` (its current directory, where the demo files are copied).
int RunVoxarIn(const host::testing::ScratchFolder& folder, const std::string& script,
               const std::string& arguments = "") {
    host::testing::WriteFile(folder.file("script.txt"), script);
    const std::string command = "cd '" + folder.path().string() +
                                "' && '" VOXAR_BINARY "' --headless --script script.txt " +
                                arguments + " >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

void CopyDemoTo(const host::testing::ScratchFolder& folder) {
    for (const auto& entry : fs::directory_iterator(VOXAR_DEMO_DIR))
        fs::copy_file(entry.path(), folder.path() / entry.path().filename());
}

const std::string kLoadDemo = "wait idle\n" + kLoadVxr + InSelector("ZUZOVIZ") + Settle();

TEST(DemoSong, TheCommittedFilesAreWhatTheGeneratorWrites) {
    host::testing::ScratchFolder folder;
    const std::string command = "'" VOXAR_DEMOSONG "' '" + folder.path().string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    EXPECT_EQ(FilesIn(folder.path()), FilesIn(VOXAR_DEMO_DIR));
    for (const std::string& name : FilesIn(folder.path())) {
        SCOPED_TRACE(name);
        const std::string made = host::testing::ReadFile(folder.file(name)).value_or("<unread>");
        EXPECT_TRUE(made == Committed(name)) << "demo/" << name
                                             << " differs from the generator's: run "
                                                "build/tools/demosong/demosong demo";
    }
}

uint32_t HexAt(const std::string& text, size_t at, size_t width) {
    return static_cast<uint32_t>(std::stoul(text.substr(at, width), nullptr, 16));
}

// The song file read as the player reads it: the header's fields, every cell of every pattern.
// Notes only from the note table's octaves 0..7, instruments only 1..n of the header (the
// standalone player would take a higher number's parameters from pattern data), notes on at
// least six of the nine tracks the FM player drives, and more than a minute of play before the
// order list starts again (the rows counted at the speeds effect B sets, 7 ticks a row before
// the first, 70 ticks a second).
struct SongWalk {
    std::set<uint32_t> tracks_with_notes;
    long ticks = 0;  // of the player's timer, from the first row to the restart
};

// (void, for the ASSERTs: the caller sees a failure through HasFatalFailure.)
void WalkSong(const std::string& file, SongWalk& walk) {
    ASSERT_GT(file.size(), 50u);
    ASSERT_EQ(file.substr(0, 10), "VOXARL NC ");
    const uint32_t tracks = HexAt(file, 10, 2) + 1, patterns = HexAt(file, 16, 2) + 1,
                   length = HexAt(file, 19, 2) + 1, instruments = HexAt(file, 22, 2);
    EXPECT_EQ(HexAt(file, 33, 8), file.size() - 50);
    const size_t cells = 50 + 276 + 64 * instruments;
    ASSERT_EQ(file.size(), cells + tracks * patterns * 256 + 11);
    EXPECT_EQ(file.substr(file.size() - 11), "[ZEPHYRINE]");
    ASSERT_LE(tracks, 9u);
    for (uint32_t i = 0; i < instruments; ++i)
        EXPECT_EQ(file[50 + 276 + 64 * i + 20], 2) << "instrument " << i + 1 << " is FM";

    std::set<uint32_t> tracks_with_notes;
    long ticks = 0;
    int speed = 7;
    for (uint32_t position = 0; position < length; ++position) {
        const auto pattern = static_cast<uint8_t>(file[50 + 20 + position]);
        ASSERT_LT(pattern, patterns);
        for (uint32_t row = 0; row < 64; ++row) {
            for (uint32_t t = 0; t < tracks; ++t) {
                const size_t at = cells + (pattern * 64 + row) * tracks * 4 + t * 4;
                const auto note = static_cast<uint8_t>(file[at]);
                const auto instrument = static_cast<uint8_t>(file[at + 1]);
                const auto effect = static_cast<uint8_t>(file[at + 2] & 0x0F);
                const auto param = static_cast<uint8_t>(file[at + 3]);
                if (note != 0) {
                    EXPECT_TRUE((note & 0x0F) >= 1 && (note & 0x0F) <= 12 && note >> 4 <= 7)
                        << "note " << int{note} << " at position " << position << " row " << row;
                    tracks_with_notes.insert(t);
                }
                EXPECT_LE(instrument, instruments) << "position " << position << " row " << row;
                // The play time is counted straight through: no jumps of the order walk.
                EXPECT_TRUE(effect != 0xC && !(effect == 0xF && param < 2));
                if (effect == 0xB) speed = param;
            }
            ticks += std::max(speed, 1);
        }
    }
    walk.tracks_with_notes = tracks_with_notes;
    walk.ticks = ticks;
}

TEST(DemoSong, TheSongFileHoldsAMinuteOfNotesOnSixTracksWithItsOwnInstruments) {
    SongWalk walk;
    ASSERT_NO_FATAL_FAILURE(WalkSong(Committed("ZUZOVIZ.VXR"), walk));
    EXPECT_GE(walk.tracks_with_notes.size(), 6u);
    EXPECT_GT(walk.ticks, 60 * kTicksPerSecond);
}

// Loaded and saved again by the program, the song file comes back byte for byte; and each
// instrument of the song, saved by SAVE SPL, is the sample file shipped beside it.
TEST(DemoSong, TheFilesAreWhatTheProgramsOwnSavesWrite) {
    host::testing::ScratchFolder folder;
    CopyDemoTo(folder);
    std::string script = kLoadDemo + kSaveVxr + InSelector("RESAVED");
    for (size_t i = 0; i < kSampleFiles.size(); ++i)
        script += ClickArrow(kInstrument, kUp) + kSaveSpl + InSelector("I" + std::to_string(i + 1));
    ASSERT_EQ(RunVoxarIn(folder, script + Settle()), 0);
    EXPECT_TRUE(host::testing::ReadFile(folder.file("RESAVED.VXR")) == Committed("ZUZOVIZ.VXR"));
    for (size_t i = 0; i < kSampleFiles.size(); ++i) {
        SCOPED_TRACE(kSampleFiles[i]);
        EXPECT_TRUE(host::testing::ReadFile(folder.file("I" + std::to_string(i + 1) + ".SPL")) ==
                    Committed(kSampleFiles[i] + ".SPL"));
    }
}

// The samples of a 16-bit mono WAV as the capture writes it (44-byte header).
std::vector<double> WavSamples(const std::string& bytes) {
    std::vector<double> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                               static_cast<uint8_t>(bytes[i + 1]) << 8) /
                          32768.0);
    return samples;
}

TEST(DemoSong, LoadsThroughTheMenuAndPlaysOnAllNineChannels) {
    SongWalk walk;
    ASSERT_NO_FATAL_FAILURE(WalkSong(Committed("ZUZOVIZ.VXR"), walk));
    host::testing::ScratchFolder folder;
    CopyDemoTo(folder);
    // The whole song and the start of its second time round.
    const int seconds = static_cast<int>(walk.ticks / kTicksPerSecond) + 3;
    const std::string script = kLoadDemo + Shot("loaded.png") + kPlay + "wait " +
                               std::to_string(seconds * kFramesPerSecond) + "\n";
    ASSERT_EQ(RunVoxarIn(folder, script, "--wav play.wav --opl-log play.log"), 0);

    // 12 positions, 12 patterns, restart 0, 9 instruments on 9 tracks.
    const auto shot = ReadShot(folder.file("loaded.png"));
    ASSERT_TRUE(shot.has_value());
    const PanelValues expected = {"000", "012", "000", "012", "000", "000", "009", "009"};
    EXPECT_EQ(Panel(*shot), expected);
    EXPECT_EQ(NameLine(*shot), "ZUZOVIZ");
    EXPECT_EQ(StatusLine(*shot), "");

    // Key-ons per channel: a B0h..B8h write with the key bit after one without it.
    std::istringstream log(host::testing::ReadFile(folder.file("play.log")).value_or(""));
    std::set<unsigned> channels;
    std::vector<bool> keyed(9, false);
    std::vector<uint64_t> key_ons;  // of the channel that sounds first
    unsigned first_channel = 9;
    for (std::string line; std::getline(log, line);) {
        unsigned long long tick = 0;
        unsigned reg = 0, value = 0;
        if (std::sscanf(line.c_str(), "%llu %x %x", &tick, &reg, &value) != 3 || reg < 0xB0 ||
            reg > 0xB8)
            continue;
        const unsigned channel = reg - 0xB0;
        const bool on = (value & 0x20) != 0;
        if (on && !keyed[channel]) {
            channels.insert(channel);
            if (first_channel == 9) first_channel = channel;
            if (channel == first_channel) key_ons.push_back(tick);
        }
        keyed[channel] = on;
    }
    EXPECT_GE(channels.size(), 6u);
    EXPECT_EQ(channels, (std::set<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_FALSE(key_ons.empty());

    // The tempo: the first row comes again after the song's ticks of the timer (divisor 428Fh),
    // give or take the register waits of one tick.
    constexpr long kDivisor = 0x428F;
    const uint64_t again = key_ons.front() + static_cast<uint64_t>(walk.ticks * kDivisor);
    EXPECT_TRUE(std::any_of(
        key_ons.begin(), key_ons.end(),
        [&](uint64_t t) { return t + kDivisor / 8 > again && t < again + kDivisor / 8; }))
        << "no key-on " << walk.ticks << " ticks after the first";

    // From the first note on: every tenth of a second sounds (the pad swells in from -40 dB, the
    // end fades to about -45 dB), the whole is well above silence, and nothing reaches the mix's
    // soft knee at 3/4 scale.
    const std::vector<double> wav =
        WavSamples(host::testing::ReadFile(folder.file("play.wav")).value_or(""));
    constexpr size_t kRate = 48000, kWindow = kRate / 10;
    const auto from = static_cast<size_t>(static_cast<double>(key_ons.front()) / 1193182.0 * kRate);
    ASSERT_GT(wav.size(), from + static_cast<size_t>(seconds - 3) * kRate);
    double peak = 0, sum = 0;
    size_t quiet_windows = 0;
    for (size_t w = from; w + kWindow <= wav.size(); w += kWindow) {
        double energy = 0;
        for (size_t i = w; i < w + kWindow; ++i) {
            energy += wav[i] * wav[i];
            peak = std::max(peak, std::abs(wav[i]));
        }
        sum += energy;
        if (std::sqrt(energy / kWindow) < 1e-3) ++quiet_windows;  // -60 dBFS
    }
    EXPECT_EQ(quiet_windows, 0u);
    EXPECT_GT(std::sqrt(sum / static_cast<double>(wav.size() - from)), 0.02);  // -34 dBFS
    EXPECT_LT(peak, 0.75);
}

}  // namespace
}  // namespace voxar::shell::testing

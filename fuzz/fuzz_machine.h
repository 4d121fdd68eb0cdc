#pragma once
// One emulated PC per fuzzing process, set up as the program's start-up leaves it for the file
// operations: flat segment limits, the song block at the start of a small extended memory, the
// current DOS directory in a scratch folder of the process's own. Each input is written there as
// a file and loaded through the real loader; the song block is cleared between inputs so that a
// finding replays from its input alone.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "pc/memory.h"
#include "pc/pc.h"
#include "song/song_model.h"
#include "state/app_state.h"

namespace voxar::fuzz {

// What the XMS driver reports: small, so that every block end is near and clearing the block
// between inputs is quick.
inline constexpr uint32_t kXmsKb = 320;
// The program keeps 64 KB of the free extended memory back; the block is the rest.
inline constexpr uint16_t kBlockKb = kXmsKb - 64;
inline constexpr uint32_t kSong = pc::Memory::kExtendedBase;
inline constexpr uint32_t kPatterns = kSong + 16660;

// A fresh folder under the temporary folder, removed at the end of the process.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "voxar-fuzz-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class FuzzMachine {
  public:
    FuzzMachine() : pc_(Config(folder_)) {
        pc_.cpu().load_flat_segment_limits();
        // Nothing takes the chips' samples: kept, they would pile up over the inputs.
        pc_.sound().set_keep_samples(false);
        // A fault the machine refuses (an access outside memory, a service misused) means a
        // loader went where no file may lead it: a finding, stopped where it happened.
        pc_.set_error_sink([](uint16_t number) {
            std::fprintf(stderr, "voxar fuzz: machine fault %u\n", number);
            std::abort();
        });
    }

    // For the play targets: the chips' writes reach a recording sink and no sample is
    // synthesized. The timers and the status byte run as they would, so the engine meets the
    // same machine; the synthesis of every played tick was most of their time.
    void record_sound_only() { pc_.sound().set_recording_sink(true); }

    // The state of a freshly started program with an empty song, its block cleared.
    state::AppState& fresh_state() {
        state_ = state::AppState{};
        state_.Memory.SongAddress = kSong;
        state_.Memory.PatternAreaAddress = kPatterns;
        state_.Memory.ExtendedBlockSize = kBlockKb;
        state_.ReportError = [this](uint16_t number) {
            state_.StatusMessage = "VX-DOS: ERROR " + std::to_string(number);
        };
        auto block = pc_.memory().view(kSong, uint32_t{kBlockKb} * 1024);
        std::fill(block.begin(), block.end(), uint8_t{0});
        return state_;
    }

    // A song of `tracks` tracks and `patterns` patterns, as choosing a device makes it.
    void open_song(int16_t tracks, int16_t patterns) {
        state_.OutputDevice = 2;
        state_.TrackCount = tracks;
        state_.MaxPatterns = song::PatternsThatFit(state_, static_cast<uint16_t>(tracks));
        state_.PatternCount = std::min(patterns, state_.MaxPatterns);
    }

    // Puts the input in the current DOS directory under `name`.
    void write(const std::string& name, const uint8_t* data, size_t size) const {
        std::ofstream out(folder_.path() / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    pc::Pc& pc() { return pc_; }
    state::AppState& state() { return state_; }

  private:
    static pc::PcConfig Config(const ScratchFolder& folder) {
        pc::PcConfig config;
        config.xms_free_kb = kXmsKb;
        config.host_current_directory = folder.path().string();
        // The picture loader opens the program's own executable through its path: drive D: is
        // the same scratch folder, so an input written there is the executable.
        config.drives['D'] = folder.path().string();
        config.program_path = "D:\\VOXAR2_4.EXE";
        return config;
    }

    ScratchFolder folder_;
    pc::Pc pc_;
    state::AppState state_;
};

// The one machine of this process, made on first use.
inline FuzzMachine& Machine() {
    static FuzzMachine machine;
    return machine;
}

}  // namespace voxar::fuzz

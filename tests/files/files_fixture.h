#pragma once
// The file operations on a real emulated PC without the program around them: the song block at
// the start of extended memory in flat mode, the error report's text, the current DOS directory
// in a scratch folder of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/module_writer.h"
#include "host/test_files.h"
#include "pc/pc.h"
#include "song/song_model.h"
#include "state/app_state.h"

namespace voxar::files::testing {

inline constexpr uint32_t kSong = pc::Memory::kExtendedBase;
inline constexpr uint32_t kPatterns = kSong + 16660;

struct FileMachine {
    explicit FileMachine(uint16_t block_kb = 3072, pc::DosFileFaults faults = {})
        : pc_(Config(folder_, std::move(faults))) {
        pc_.cpu().load_flat_segment_limits();
        state_.Memory.SongAddress = kSong;
        state_.Memory.PatternAreaAddress = kPatterns;
        state_.Memory.ExtendedBlockSize = block_kb;
        state_.ReportError = [this](uint16_t number) {
            state_.StatusMessage = "VX-DOS: ERROR N\xF8 " + std::to_string(number) + " FOUND!";
        };
    }
    static pc::PcConfig Config(const host::testing::ScratchFolder& folder,
                               pc::DosFileFaults faults) {
        pc::PcConfig config;
        config.host_current_directory = folder.path().string();
        config.file_faults = std::move(faults);
        return config;
    }

    // A song of `tracks` tracks and `patterns` patterns, as choosing a device makes it.
    void open_song(int16_t tracks, int16_t patterns) {
        state_.OutputDevice = 2;
        state_.TrackCount = tracks;
        state_.MaxPatterns = song::PatternsThatFit(state_, static_cast<uint16_t>(tracks));
        state_.PatternCount = patterns;
    }

    std::vector<uint8_t> memory(uint32_t address, uint32_t count) const {
        std::vector<uint8_t> bytes(count);
        for (uint32_t i = 0; i < count; ++i)
            bytes[i] = pc_.memory().read8(address + i);
        return bytes;
    }
    void fill(uint32_t address, uint32_t count, uint8_t seed) {
        for (uint32_t i = 0; i < count; ++i)
            pc_.memory().write8(address + i, static_cast<uint8_t>(seed + i * 7));
    }
    std::string file(const std::string& name) const { return folder_.file(name); }
    std::string read(const std::string& name) const {
        return host::testing::ReadFile(file(name)).value_or("<missing>");
    }
    void write(const std::string& name, const std::string& bytes) const {
        host::testing::WriteFile(file(name), bytes);
    }

    host::testing::ScratchFolder folder_;
    pc::Pc pc_;
    state::AppState state_;
};

class FilesFixture : public ::testing::Test, public FileMachine {};

}  // namespace voxar::files::testing

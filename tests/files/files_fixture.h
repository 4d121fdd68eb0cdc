#pragma once
// The file operations on a real emulated PC without the program around them: the song block at
// the start of extended memory in flat mode, the error report's text, the current DOS directory
// in a scratch folder of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// ---- Modules the tests write --------------------------------------------------------------

// One module cell from its parts, as the format packs them.
inline std::array<uint8_t, 4> ModuleCell(uint8_t sample, uint16_t period, uint8_t effect,
                                         uint8_t parameter) {
    return {static_cast<uint8_t>((sample & 0xF0) | (period >> 8 & 0x0F)),
            static_cast<uint8_t>(period & 0xFF),
            static_cast<uint8_t>((sample & 0x0F) << 4 | (effect & 0x0F)), parameter};
}

struct Module {
    std::string title = "TEST MODULE";
    std::string signature = "M.K.";
    uint32_t tracks = 4;  // for the pattern data only
    uint8_t length = 1, restart = 0;
    std::array<uint8_t, 128> order{};
    // Pattern data, row by row, tracks within a row; patterns are as many as it holds.
    std::vector<uint8_t> patterns;

    void put(uint32_t pattern, uint32_t row, uint32_t track, std::array<uint8_t, 4> cell) {
        const size_t at = ((pattern * 64 + row) * tracks + track) * 4;
        if (patterns.size() < at + 4) patterns.resize(((pattern + 1) * 64) * tracks * 4, 0);
        std::copy(cell.begin(), cell.end(), patterns.begin() + static_cast<long>(at));
    }
    // Header (samples named "SAMPLE k", each 30-byte header filled past its name), patterns, then
    // `sample_bytes` of sample data that the import must not read.
    std::string bytes(size_t sample_bytes = 0) const {
        std::string out(1084, '\0');
        std::copy(title.begin(), title.end(), out.begin());
        for (int k = 0; k < 31; ++k) {
            const std::string name = "SAMPLE " + std::to_string(k + 1);
            std::copy(name.begin(), name.end(), out.begin() + 20 + 30 * k);
            for (int i = 22; i < 30; ++i)
                out[static_cast<size_t>(20 + 30 * k + i)] = static_cast<char>(0xA0 + k);
        }
        out[950] = static_cast<char>(length);
        out[951] = static_cast<char>(restart);
        std::copy(order.begin(), order.end(), out.begin() + 952);
        std::copy(signature.begin(), signature.end(), out.begin() + 1080);
        out.append(patterns.begin(), patterns.end());
        return out + std::string(sample_bytes, '\x55');
    }
};

}  // namespace voxar::files::testing

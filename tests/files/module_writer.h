#pragma once
// Small 31-instrument modules written by the tests, byte for byte as the format lays them out.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace voxar::files::testing {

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

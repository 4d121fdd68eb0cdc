#pragma once
// A real emulated PC for the machine services' tests, with a frontend that keeps what the
// program printed.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/frontend.h"
#include "pc/pc.h"

namespace voxar::machine::testing {

struct TextRecorder : pc::Frontend {
    void on_retrace(uint64_t) override {}
    void on_text(pc::TextStream stream, std::string_view text) override {
        if (stream == pc::TextStream::kStandardOutput) out += text;
    }
    std::string out;
};

// Bytes of linear memory as a string, for readable comparisons.
inline std::string Bytes(const pc::Pc& pc, uint32_t address, uint32_t count) {
    std::span<const uint8_t> bytes = pc.memory().view(address, count);
    return {bytes.begin(), bytes.end()};
}

inline void Poke(pc::Pc& pc, uint32_t address, std::string_view bytes) {
    std::span<uint8_t> to = pc.memory().view(address, static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), to.begin());
}

}  // namespace voxar::machine::testing

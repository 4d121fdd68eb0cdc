#pragma once
// A real emulated PC for the machine services' tests, with a frontend that keeps what the
// program printed.
#include <cstdint>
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
    std::string s;
    for (uint32_t i = 0; i < count; ++i)
        s.push_back(static_cast<char>(pc.memory().read8(address + i)));
    return s;
}

inline void Poke(pc::Pc& pc, uint32_t address, std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        pc.memory().write8(address + static_cast<uint32_t>(i), static_cast<uint8_t>(bytes[i]));
}

}  // namespace voxar::machine::testing

// The register-log replay of the baseline chip (opl2_compare): the OPL2 of another commit,
// compiled with its namespace renamed so that it links beside the current one. Nothing here
// names either chip's types, so the header reads the same from both sides.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace opl2_baseline {

struct Write {
    uint64_t sample;  // the write applies just before this output sample
    uint8_t reg, value;
};

// The samples of `count` samples of the log on a fresh baseline chip, generated in calls of at
// most `longest_call` samples between the writes.
std::vector<int16_t> render(std::span<const Write> writes, uint64_t count, uint64_t longest_call);

}  // namespace opl2_baseline

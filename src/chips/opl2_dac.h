// The YM3014 DAC as the OPL2 model hands its samples out: the rule for one sum, and many sums at
// once for the block path. Internal to src/chips.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace voxar::chips::opl2 {

// The accumulator leaves the chip as a 10-bit mantissa and a 3-bit exponent; the exponent keeps
// the top bits and drops the low ones, and sums past 16 bits saturate.
constexpr int16_t dac_sample(int32_t sum) {
    int32_t x = sum & 0x3ffff;
    if (x & 0x20000) x -= 0x40000;
    if (x > 32767) return 32704;  // mantissa 1023, exponent 7
    if (x < -32768) return -32768;
    // Exponent 1..7: the low (exponent - 1) bits are lost, so that the 10-bit mantissa holds the
    // sign and the top 9 bits of the magnitude.
    const auto magnitude = static_cast<uint32_t>(x < 0 ? ~x : x);
    const int dropped = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
    return static_cast<int16_t>((x >> dropped) * (1 << dropped));
}

// dac_sample of `n` sums, eight at a time in AVX2 lanes (opl2_dac.cpp). Only where
// steady_blocks_available().
void dac_samples(const int32_t* sums, int16_t* out, size_t n);

}  // namespace voxar::chips::opl2

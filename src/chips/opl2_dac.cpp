// dac_sample eight sums at a time: the exponent from the magnitude's exponent as a float, the
// low bits dropped by a shift per lane. Built for AVX2 (the target attribute), run only where the
// CPU has it.
#include <immintrin.h>

#include "chips/opl2_dac.h"

namespace voxar::chips::opl2 {

namespace {

[[gnu::target("avx2")]] void dac_lanes(const int32_t* sums, int16_t* out, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        const __m256i x = _mm256_srai_epi32(_mm256_slli_epi32(sum, 14), 14);  // 18-bit signed
        // Past 16 bits the sum saturates: clamped first, 32767 keeps 32704 (mantissa 1023,
        // exponent 7) and -32768 itself.
        const __m256i clamped = _mm256_max_epi32(_mm256_min_epi32(x, _mm256_set1_epi32(32767)),
                                                 _mm256_set1_epi32(-32768));
        const __m256i magnitude = _mm256_xor_si256(clamped, _mm256_srai_epi32(clamped, 31));
        // Bits dropped: the magnitude's bit width past 9, from its exponent as a float (exact
        // below 2^24): bit width = biased exponent - 126, and 0 for 0.
        const __m256i biased =
            _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(magnitude)), 23);
        const __m256i dropped = _mm256_max_epi32(
            _mm256_sub_epi32(biased, _mm256_set1_epi32(126 + 9)), _mm256_setzero_si256());
        const __m256i v = _mm256_sllv_epi32(_mm256_srav_epi32(clamped, dropped), dropped);
        // Eight 16-bit values in order from the two 128-bit halves.
        const __m128i packed =
            _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    for (; i < n; ++i)
        out[i] = dac_sample(sums[i]);
}

}  // namespace

void dac_samples(const int32_t* sums, int16_t* out, size_t n) {
    dac_lanes(sums, out, n);
}

}  // namespace voxar::chips::opl2

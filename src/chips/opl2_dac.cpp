// dac_sample eight sums at a time: the exponent from the magnitude's thresholds, the low bits
// dropped by a shift per lane. Built for AVX2 (the target attribute), run only where the CPU
// has it.
#include <immintrin.h>

#include "chips/opl2_dac.h"

namespace voxar::chips::opl2 {

namespace {

[[gnu::target("avx2")]] void dac_lanes(const int32_t* sums, int16_t* out, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        const __m256i x = _mm256_srai_epi32(_mm256_slli_epi32(sum, 14), 14);  // 18-bit signed
        const __m256i magnitude = _mm256_xor_si256(x, _mm256_srai_epi32(x, 31));
        // Bits dropped: one for each of 2^9 .. 2^14 the magnitude reaches (at most 6 below the
        // saturation).
        __m256i dropped = _mm256_setzero_si256();
        for (const int limit : {511, 1023, 2047, 4095, 8191, 16383})
            dropped =
                _mm256_sub_epi32(dropped, _mm256_cmpgt_epi32(magnitude, _mm256_set1_epi32(limit)));
        __m256i v = _mm256_sllv_epi32(_mm256_srav_epi32(x, dropped), dropped);
        const __m256i high = _mm256_cmpgt_epi32(x, _mm256_set1_epi32(32767));
        const __m256i low = _mm256_cmpgt_epi32(_mm256_set1_epi32(-32768), x);
        v = _mm256_blendv_epi8(v, _mm256_set1_epi32(32704), high);
        v = _mm256_blendv_epi8(v, _mm256_set1_epi32(-32768), low);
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

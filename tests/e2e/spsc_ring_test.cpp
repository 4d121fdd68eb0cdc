/*
 * Tests a ring of float samples between one writer and one reader, first on a single thread with
 * exact counts, then with a real consumer thread. Neither side waits: read and write return how
 * many samples they moved, possibly 0.
 */
#include "host/sdl/spsc_ring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace voxar::host::sdl {
namespace {

TEST(SpscRing, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
    SpscRing ring(5);  // rounded up to 8
    ASSERT_EQ(ring.capacity(), 8u);
    std::vector<float> in{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.write(in.data(), 6), 6u);
    std::vector<float> out(8);
    EXPECT_EQ(ring.read(out.data(), 4), 4u);
    EXPECT_EQ(ring.write(in.data(), 6), 6u);  // wraps: 2 left + 6 = 8
    EXPECT_EQ(ring.write(in.data(), 1), 0u);  // full
    EXPECT_EQ(ring.size(), 8u);
    EXPECT_EQ(ring.read(out.data(), 8), 8u);
    EXPECT_EQ(out, (std::vector<float>{5, 6, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ring.read(out.data(), 1), 0u);
}

TEST(SpscRing, AConsumerThreadSeesEverySampleOnceInOrder) {
    SpscRing ring(64);
    // Every whole number up to 200000 is exact in a float, so the samples can serve as their own
    // sequence numbers.
    constexpr int kCount = 200000;
    std::thread consumer([&] {
        float expected = 0;
        std::vector<float> chunk(17);
        while (expected < kCount) {
            size_t got = ring.read(chunk.data(), chunk.size());
            for (size_t i = 0; i < got; ++i) {
                ASSERT_EQ(chunk[i], expected);
                ++expected;
            }
        }
    });
    float next = 0;
    while (next < kCount) {
        float batch[5];
        size_t n = 0;
        for (; n < 5 && next + static_cast<float>(n) < kCount; ++n)
            batch[n] = next + static_cast<float>(n);
        // Only the accepted samples are counted, so whatever a full ring refused is offered again
        // in the next batch.
        next += static_cast<float>(ring.write(batch, n));
    }
    consumer.join();
}

}  // namespace
}  // namespace voxar::host::sdl

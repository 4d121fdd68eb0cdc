// Real-time pacing on made-up instants (no clock is read here).
#include <gtest/gtest.h>

#include "host/pacer.h"

namespace voxar::host {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(Pacer, SleepsUntilRealTimeCatchesUpAndResetsAfterAStall) {
    Pacer pacer;
    Pacer::Clock::time_point start{std::chrono::seconds(1000)};
    EXPECT_EQ(pacer.wake_time(5000, start), start);  // the first call sets the reference

    // One second of virtual time after the reference, only 200 ms of real time later: sleep
    // until the second is up.
    EXPECT_EQ(pacer.wake_time(5000 + pc::kPitInputHz, start + milliseconds(200)),
              start + microseconds(1'000'000));
    // A little late (within the stall limit): no sleep needed, the reference holds.
    pc::Tick two_seconds = 5000 + 2 * pc::kPitInputHz;
    EXPECT_EQ(pacer.wake_time(two_seconds, start + milliseconds(2050)), start + milliseconds(2000));

    // Half a second behind: the reference moves to now instead of racing to catch up.
    Pacer::Clock::time_point stalled = start + milliseconds(2600);
    EXPECT_EQ(pacer.wake_time(two_seconds + 1193, stalled), stalled);
    EXPECT_EQ(pacer.wake_time(two_seconds + 1193 + pc::kPitInputHz / 2, stalled),
              stalled + microseconds(500'000));
}

}  // namespace
}  // namespace voxar::host

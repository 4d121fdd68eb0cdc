// Reading register logs in both time bases, and the errors a broken log reports.
#include "register_log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace voxar::oplrender {
namespace {

// Parses a log given as text. Failures come back in the `error` member, which is empty after a
// good read, so the tests check it before they look at the writes.
RegisterLog read(const std::string& text, LogTime time) {
    std::istringstream in(text);
    return read_register_log(in, time);
}

TEST(RegisterLog, ReadsSampleTimedWrites) {
    // The comment and the blank line give no writes, two writes may share a sample, and hex digits
    // may be in either case. The end time itself is the sample count.
    const auto log = read("# comment\n0 01 20\n2 a0 4A\n2 b0 32\n\n100 end\n", LogTime::kSamples);
    ASSERT_EQ(log.error, "");
    ASSERT_EQ(log.writes.size(), 3u);
    EXPECT_EQ(log.writes[1].sample, 2u);
    EXPECT_EQ(log.writes[1].reg, 0xa0);
    EXPECT_EQ(log.writes[1].value, 0x4a);
    EXPECT_EQ(log.sample_count, 100u);
}

TEST(RegisterLog, TicksMapToTheSampleThatStartsAfterThem) {
    // One sample is 24 PIT ticks; a write applies before sample floor(tick / 24), and the
    // render covers every sample that starts before the end tick.
    const auto log = read("0 01 20\n23 02 ff\n24 03 01\n50 04 21\n49 end\n", LogTime::kTicks);
    EXPECT_NE(log.error, "");  // 49 < 50: time went backwards
    // 23 / 24 = 0, 24 / 24 = 1 and 50 / 24 = 2 give the samples of the writes. The end rounds up
    // instead: (73 + 23) / 24 = 4, because sample 3 starts at tick 72, just before the end.
    const auto ok = read("0 01 20\n23 02 ff\n24 03 01\n50 04 21\n73 end\n", LogTime::kTicks);
    ASSERT_EQ(ok.error, "");
    ASSERT_EQ(ok.writes.size(), 4u);
    EXPECT_EQ(ok.writes[1].sample, 0u);
    EXPECT_EQ(ok.writes[2].sample, 1u);
    EXPECT_EQ(ok.writes[3].sample, 2u);
    EXPECT_EQ(ok.sample_count, 4u);
}

TEST(RegisterLog, ReportsBrokenLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error_start;
    };
    // Lines count from 1. The last two cases sit on either side of the 64-bit range: 2^64 - 1
    // still reads as a number and fails as too long a render, while 2^64 is no valid time at all.
    // A minus sign is refused, not wrapped to a huge time.
    const Case cases[] = {
        {"0 01 20\n", "line 1: no end line"},
        {"0 01 20\n5 xx 00\n9 end\n", "line 2: bad register"},
        {"0 01 200\n9 end\n", "line 1: bad value"},
        {"7 01 20\n5 01 00\n9 end\n", "line 2: time goes backwards"},
        {"0 01 20 7\n9 end\n", "line 1: too many fields"},
        {"9 end\n10 01 20\n", "line 2: text after the end line"},
        {"-1 01 20\n9 end\n", "line 1: bad time"},
        {"0 01 20\n9 end junk\n", "line 2: text after 'end'"},
        {"0 01 20\n9 end 7\n", "line 2: text after 'end'"},
        {"2147483630 end\n", "line 1: the end at 2147483630 samples is past the 2147483629"},
        {"18446744073709551615 end\n", "line 1: the end at 18446744073709551615 samples"},
        {"18446744073709551616 end\n", "line 1: bad time"},
    };
    for (const Case& c : cases) {
        const auto log = read(c.text, LogTime::kSamples);
        // rfind from position 0 can only match at the start, so this is a prefix test; the rest of
        // the message is free to change.
        EXPECT_EQ(log.error.rfind(c.error_start, 0), 0u) << c.text << " -> " << log.error;
    }
}

TEST(RegisterLog, EndTimesRoundUpToWholeSamplesWithoutOverflowUpToTheWavLimit) {
    struct Case {
        const char* text;
        LogTime time;
        uint64_t count;  // 0 with an error
    };
    // The limit comes from the 32-bit size in a WAV header, which counts all but the first 8
    // bytes: 36 + 2 * 2147483629 = 4294967294 fits, and one more sample would make it 2^32. In
    // ticks, 51539607073 + 23 is exactly 24 times the limit, while 51539607097 rounds up to
    // 2147483630.
    const Case cases[] = {
        {"2147483629 end\n", LogTime::kSamples, kMaxRenderSamples},
        {"51539607096 end\n", LogTime::kTicks, kMaxRenderSamples},  // 24 x the limit
        {"51539607073 end\n", LogTime::kTicks, kMaxRenderSamples},  // rounded up to it
        {"51539607097 end\n", LogTime::kTicks, 0},                  // one sample too many
        {"18446744073709551615 end\n", LogTime::kTicks, 0},         // (when + 23) overflows
        {"0 end\n", LogTime::kTicks, 0},
    };
    for (const Case& c : cases) {
        const auto log = read(c.text, c.time);
        EXPECT_EQ(log.sample_count, c.count) << c.text;
        // A count of 0 stands for an error except in "0 end", which is a valid log of an empty
        // render.
        EXPECT_EQ(log.error.empty(), c.count != 0 || std::string(c.text) == "0 end\n")
            << c.text << ": " << log.error;
    }
}

TEST(RegisterLog, RenderStreamsBoundedBlocksThatJoinToTheWholeRender) {
    const auto log =
        read("0 20 21\n0 60 f0\n0 80 0f\n0 a0 98\n5000 b0 31\n10000 end\n", LogTime::kSamples);
    ASSERT_EQ(log.error, "");
    std::vector<int16_t> joined;
    size_t largest = 0;
    // The sink returns true to go on. It copies each block out, since a span is only a view of the
    // samples.
    EXPECT_TRUE(render_register_log(log, [&](std::span<const int16_t> block) {
        largest = std::max(largest, block.size());
        joined.insert(joined.end(), block.begin(), block.end());
        return true;
    }));
    EXPECT_LE(largest, kRenderBlockSamples);
    // The overload without a sink returns the whole render at once and must agree sample for
    // sample, wherever the block borders fall.
    EXPECT_EQ(joined, render_register_log(log));
    EXPECT_EQ(joined.size(), 10000u);

    size_t blocks = 0;
    // The first call returns true and the second false, so a count of exactly 2 shows that no
    // block follows the refusal.
    EXPECT_FALSE(render_register_log(log, [&](std::span<const int16_t>) { return ++blocks < 2; }));
    EXPECT_EQ(blocks, 2u);  // a sink that refuses stops the render
}

TEST(RegisterLog, RenderAppliesWritesBeforeTheirSample) {
    // A loud additive note keyed at sample 100: silence before it, sound soon after.
    const auto log = read(
        "0 20 21\n0 40 00\n0 60 f0\n0 80 0f\n0 23 21\n0 43 3f\n0 63 f0\n0 83 0f\n0 c0 01\n"
        "0 a0 00\n100 b0 32\n400 end\n",
        LogTime::kSamples);
    ASSERT_EQ(log.error, "");
    const auto samples = render_register_log(log);
    ASSERT_EQ(samples.size(), 400u);
    // The setup writes at sample 0 must leave exact zeros, not just a low level, up to sample 99.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(samples[i], 0) << i;
    // The note needs time to rise, so the peak over the remaining 300 samples is checked and not
    // sample 100 itself.
    int peak = 0;
    for (int i = 100; i < 400; ++i)
        peak = std::max(peak, std::abs(int{samples[i]}));
    EXPECT_GT(peak, 3000);
}

TEST(RegisterLog, TickLogRendersLikeTheSameSampleLog) {
    // Same writes, times given in ticks anywhere inside their sample: same samples.
    const char* samples_log =
        "0 01 20\n0 20 21\n0 60 f4\n0 80 26\n0 c0 0b\n0 a0 80\n3 b0 31\n"
        "90 a0 90\n200 b0 11\n300 end\n";
    // The ticks fall at different places in their samples: 5 to 10 are all in sample 0, 95 is the
    // last tick of sample 3, 2183 the last of sample 90 (90 * 24 + 23), and 4800 the first of
    // sample 200.
    const char* ticks_log =
        "5 01 20\n6 20 21\n7 60 f4\n8 80 26\n9 c0 0b\n10 a0 80\n95 b0 31\n"
        "2183 a0 90\n4800 b0 11\n7200 end\n";
    const auto a = read(samples_log, LogTime::kSamples);
    const auto b = read(ticks_log, LogTime::kTicks);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    const auto ra = render_register_log(a);
    EXPECT_EQ(ra, render_register_log(b));
    // Two silent renders would be equal as well, so the sound itself has to be shown.
    EXPECT_NE(ra, std::vector<int16_t>(ra.size(), 0));
}

}  // namespace
}  // namespace voxar::oplrender

// The WAV writer: the 44-byte header with sizes that tell the truth, and the RIFF size limit
// (lowered here: a real one would need a 4 GiB file).
#include "host/wav_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_files.h"

namespace voxar::host {
namespace {

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

uint16_t Le16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
}

TEST(WavWriter, TheHeaderIs44BytesAndItsSizesMatchTheSamples) {
    testing::ScratchFolder folder;
    std::string error;
    auto wav = WavWriter::Create(folder.file("a.wav"), 48000, error);
    ASSERT_TRUE(wav) << error;
    std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    EXPECT_EQ(wav->write_pcm(samples), WavWrite::kOk);
    EXPECT_EQ(wav->write(std::vector<float>{0.5f, -2.0f}), WavWrite::kOk);
    ASSERT_TRUE(wav->close(error)) << error;

    std::string bytes = testing::ReadFile(folder.file("a.wav")).value();
    ASSERT_EQ(bytes.size(), 44u + 16u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(bytes, 4), 36u + 16u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(bytes, 16), 16u);     // the fmt chunk's size
    EXPECT_EQ(Le16(bytes, 20), 1u);      // PCM
    EXPECT_EQ(Le16(bytes, 22), 1u);      // mono
    EXPECT_EQ(Le32(bytes, 24), 48000u);  // samples a second
    EXPECT_EQ(Le32(bytes, 28), 96000u);  // bytes a second
    EXPECT_EQ(Le16(bytes, 32), 2u);      // bytes a sample
    EXPECT_EQ(Le16(bytes, 34), 16u);     // bits a sample
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(Le32(bytes, 40), 16u);
    EXPECT_EQ(static_cast<int16_t>(Le16(bytes, 44 + 2 * 4)), -32768);
    EXPECT_EQ(static_cast<int16_t>(Le16(bytes, 44 + 2 * 6)), 16384);   // 0.5 x 32767, rounded
    EXPECT_EQ(static_cast<int16_t>(Le16(bytes, 44 + 2 * 7)), -32767);  // clipped
}

TEST(WavWriter, AtItsSizeLimitItTakesWhatFitsAndSaysItIsFull) {
    struct Case {
        uint64_t limit_bytes;
        std::vector<size_t> blocks;  // samples written at each call
        uint64_t kept;               // samples in the file
        size_t first_full_block;     // the call that answered kFull (blocks.size(): none)
    };
    const Case cases[] = {
        {20, {4, 6}, 10, 2},                          // exactly full: nothing refused yet
        {20, {4, 6, 1}, 10, 2}, {20, {4, 7}, 10, 1},  // the second block is cut
        {21, {11}, 10, 0},                            // an odd limit holds whole samples only
        {0, {1}, 0, 0},         {20, {0, 10, 0}, 10, 3},
    };
    for (const Case& c : cases) {
        testing::ScratchFolder folder;
        std::string error;
        auto wav = WavWriter::Create(folder.file("a.wav"), 48000, error, c.limit_bytes);
        ASSERT_TRUE(wav) << error;
        size_t first_full = c.blocks.size();
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            std::vector<int16_t> block(c.blocks[i], 7);
            if (wav->write_pcm(block) == WavWrite::kFull && first_full == c.blocks.size())
                first_full = i;
        }
        EXPECT_EQ(first_full, c.first_full_block) << c.limit_bytes;
        EXPECT_EQ(wav->samples_written(), c.kept) << c.limit_bytes;
        ASSERT_TRUE(wav->close(error)) << error;
        std::string bytes = testing::ReadFile(folder.file("a.wav")).value();
        EXPECT_EQ(bytes.size(), 44 + 2 * c.kept) << c.limit_bytes;
        EXPECT_EQ(Le32(bytes, 40), 2 * c.kept) << c.limit_bytes;
        EXPECT_EQ(Le32(bytes, 4), 36 + 2 * c.kept) << c.limit_bytes;
    }
}

TEST(WavWriter, TheRealLimitIsTheLargestWholeSampleCountTheRiffSizeHolds) {
    EXPECT_EQ(kWavDataLimitBytes % 2, 0u);
    EXPECT_LE(kWavDataLimitBytes + 36, 0xFFFFFFFFull);
    EXPECT_GT(kWavDataLimitBytes + 2 + 36, 0xFFFFFFFFull);
}

}  // namespace
}  // namespace voxar::host

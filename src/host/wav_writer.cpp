/*
 * Writes mono PCM samples behind a 44-byte header whose sizes are known only at the end. Create
 * puts down a header with a data size of zero, the float path converts and hands on to write_pcm,
 * and write_pcm counts the bytes the file took. That count bounds later writes and goes into the
 * header that close lays over the first one before the commit.
 */
#include "host/wav_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace voxar::host {

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockBytes = kChannels * kBitsPerSample / 8;

void Put16(uint8_t* at, uint32_t value) {
    // Low byte first whatever the host's own order: 0x1234 becomes 34 12.
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

// RIFF, WAVE, a 16-byte fmt chunk and the data chunk's header: 44 bytes, little-endian.
std::array<uint8_t, kWavHeaderBytes> Header(int sample_rate_hz, uint64_t data_bytes) {
    std::array<uint8_t, kWavHeaderBytes> h{};
    auto text = [&](size_t at, const char* four) { std::copy_n(four, 4, h.begin() + at); };
    auto rate = static_cast<uint32_t>(sample_rate_hz);
    auto data = static_cast<uint32_t>(data_bytes);  // at most kWavDataLimitBytes
    text(0, "RIFF");
    // Counts what follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header, so
    // 100 data bytes give 136.
    Put32(&h[4], 36 + data);
    text(8, "WAVE");
    text(12, "fmt ");
    Put32(&h[16], 16);
    Put16(&h[20], kPcmFormat);
    Put16(&h[22], kChannels);
    Put32(&h[24], rate);
    Put32(&h[28], rate * kBlockBytes);
    Put16(&h[32], kBlockBytes);
    Put16(&h[34], kBitsPerSample);
    text(36, "data");
    Put32(&h[40], data);
    return h;
}

}  // namespace

std::optional<WavWriter> WavWriter::Create(const std::string& path, int sample_rate_hz,
                                           std::string& error, uint64_t data_limit_bytes) {
    std::optional<hostfs::Replacement> file =
        hostfs::Replacement::BeginWithHeader(path, "WAV file", error);
    if (!file) return std::nullopt;
    // The sizes stay 0 until the close: a file cut short says it holds nothing.
    if (!file->append(Header(sample_rate_hz, 0))) {
        error = file->error();
        return std::nullopt;
    }
    // The limit is cut down to whole samples: 101 bytes become 100.
    return WavWriter(std::move(*file), sample_rate_hz,
                     std::min(data_limit_bytes, kWavDataLimitBytes) / kBlockBytes * kBlockBytes);
}

int16_t WavWriter::ToPcm16(float sample) {
    // NaN passes through the clamp, and casting it to an integer is undefined.
    if (std::isnan(sample)) return 0;
    const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
    // Rounded to the nearest integer, ties to even, as lrint does in the default rounding mode:
    // 1.5 x 2^23 lifts |scaled| <= 32767 where a float's step is 1, and the sum rounds. Inline,
    // unlike the library call.
    constexpr float kRoundingShift = 12582912.0f;
    // For 2.5 the sum 12582914.5 ties to 12582914, giving 2; the two steps must not be folded into
    // one.
    const float rounded = (scaled + kRoundingShift) - kRoundingShift;
    return static_cast<int16_t>(rounded);
}

WavWrite WavWriter::write(std::span<const float> samples) {
    std::vector<int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), ToPcm16);
    return write_pcm(pcm);
}

WavWrite WavWriter::write_pcm(std::span<const int16_t> samples) {
    if (file_.failed()) return WavWrite::kFailed;
    if (full_) return samples.empty() ? WavWrite::kOk : WavWrite::kFull;
    // Cannot go below zero, as data_bytes_ grows by no more than the room. With a limit of 100, 96
    // bytes held and 5 samples given, 2 fit and the result is kFull.
    uint64_t room = (data_limit_bytes_ - data_bytes_) / kBlockBytes;
    size_t count = static_cast<size_t>(std::min<uint64_t>(samples.size(), room));
    std::vector<uint8_t> bytes(count * kBlockBytes);
    for (size_t i = 0; i < count; ++i)
        Put16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
    if (!file_.append(bytes)) return WavWrite::kFailed;
    data_bytes_ += bytes.size();
    if (count < samples.size()) {
        full_ = true;
        return WavWrite::kFull;
    }
    return WavWrite::kOk;
}

bool WavWriter::close(std::string& error) {
    if (!file_.failed()) {
        auto header = Header(sample_rate_hz_, data_bytes_);
        // Same length as the first header, so no sample is overwritten.
        file_.write_at(0, header);
    }
    return file_.commit(error);
}

}  // namespace voxar::host

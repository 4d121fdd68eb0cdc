#include "host/wav_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace voxar::host {

void WavWriter::Close::operator()(sf_private_tag* file) const {
    sf_close(file);
}

std::optional<WavWriter> WavWriter::Create(const std::string& path, int sample_rate_hz,
                                           std::string& error) {
    SF_INFO info{};
    info.samplerate = sample_rate_hz;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot create " + path + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    return WavWriter(file);
}

int16_t WavWriter::ToPcm16(float sample) {
    if (std::isnan(sample)) return 0;
    float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lrint(scaled));
}

bool WavWriter::write(std::span<const float> samples) {
    if (!file_ || samples.empty()) return !failed_;
    std::vector<short> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), ToPcm16);
    auto count = static_cast<sf_count_t>(pcm.size());
    if (sf_write_short(file_.get(), pcm.data(), count) != count) failed_ = true;
    return !failed_;
}

bool WavWriter::close() {
    if (!file_) return !failed_;
    if (sf_close(file_.release()) != 0) failed_ = true;
    return !failed_;
}

}  // namespace voxar::host

#pragma once
// A 16-bit PCM mono WAV file written as the samples come: the 44-byte header first, its sizes
// filled in at the close, through a safe replacement of the file (src/hostfs). The RIFF sizes are
// 32-bit, so a file takes samples up to kWavDataLimitBytes of them (about 4 GiB) and then reports
// itself full instead of writing a header that wraps.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hostfs/replacement.h"

namespace voxar::host {

inline constexpr uint64_t kWavHeaderBytes = 44;
// The RIFF chunk's size field holds 36 + the data size and is 32 bits wide; a whole sample each.
inline constexpr uint64_t kWavDataLimitBytes = (0xFFFFFFFFull - 36) / 2 * 2;

enum class WavWrite {
    kOk,
    kFull,    // the samples that fit were written; the rest, and any later ones, were not
    kFailed,  // the disk refused: see error()
};

class WavWriter {
  public:
    // Nothing, with the reason in `error`, when the file cannot be created or cannot go back to
    // its header (a pipe or a terminal). `data_limit_bytes` lowers the limit for tests.
    static std::optional<WavWriter> Create(const std::string& path, int sample_rate_hz,
                                           std::string& error,
                                           uint64_t data_limit_bytes = kWavDataLimitBytes);

    // Samples in -1..1; louder ones are clipped, each is rounded to the nearest 16-bit step.
    WavWrite write(std::span<const float> samples);
    WavWrite write_pcm(std::span<const int16_t> samples);
    // Completes the header and puts the file in place (a full file too: its header tells the
    // truth about what it holds). False, with the reason in `error`, after any failure; the old
    // file at the path is then untouched.
    bool close(std::string& error);

    uint64_t samples_written() const { return data_bytes_ / 2; }
    uint64_t sample_limit() const { return data_limit_bytes_ / 2; }
    const std::string& error() const { return file_.error(); }

    static int16_t ToPcm16(float sample);

  private:
    WavWriter(hostfs::Replacement file, int sample_rate_hz, uint64_t data_limit_bytes)
        : file_(std::move(file)),
          sample_rate_hz_(sample_rate_hz),
          data_limit_bytes_(data_limit_bytes) {}

    hostfs::Replacement file_;
    int sample_rate_hz_;
    uint64_t data_limit_bytes_;
    uint64_t data_bytes_ = 0;
    bool full_ = false;
};

}  // namespace voxar::host

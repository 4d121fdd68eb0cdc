#pragma once
// A 16-bit mono sound file written with libsndfile, WAV or FLAC by the name's ending, through a
// safe replacement of the file (src/hostfs): libsndfile reads, writes and seeks the new file, and
// the close puts it in place only when every write worked. A pipe or terminal cannot take one
// (libsndfile goes back to complete the headers).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "hostfs/replacement.h"

namespace voxar::host {

class SoundFileWriter {
  public:
    // Nothing, with the reason in `error`, when the path is refused or libsndfile cannot start.
    static std::optional<SoundFileWriter> Create(const std::string& path, int sample_rate_hz,
                                                 std::string& error);
    SoundFileWriter(SoundFileWriter&&) noexcept;
    SoundFileWriter& operator=(SoundFileWriter&&) noexcept;
    ~SoundFileWriter();

    // False once a write failed (the reason in error()); later writes are dropped.
    bool write(std::span<const int16_t> samples);
    // Completes the file and puts it in place; false, with the reason in `error`, after any
    // failure, and the old file at the path is then untouched.
    bool close(std::string& error);

    uint64_t samples_written() const { return samples_written_; }
    const std::string& error() const { return error_; }

  private:
    struct Stream;
    explicit SoundFileWriter(std::unique_ptr<Stream> stream);

    std::unique_ptr<Stream> stream_;
    uint64_t samples_written_ = 0;
    uint64_t unflushed_samples_ = 0;
    std::string error_;
};

}  // namespace voxar::host

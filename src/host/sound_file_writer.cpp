/*
 * Turns 16-bit mono samples into a sound file by letting libsndfile encode into a replacement file
 * instead of a path. Create opens the replacement first and then the encoder, whose callbacks land
 * in Stream and share one cursor there. Each write passes samples down that path, and the first
 * failure stays in error_ and stops later ones. The close must end the encoder before the
 * replacement is committed or discarded, and no write may follow it.
 */
#include "host/sound_file_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace voxar::host {

namespace {

// About 2 MB of 16-bit samples.
constexpr uint64_t kFlushEverySamples = 1024 * 1024;

bool IsFlacName(const std::string& path) {
    // A name under five characters is taken whole and cannot match; "take.FLAC" gives ".FLAC",
    // lowered to ".flac" before the comparison.
    std::string end = path.substr(path.size() >= 5 ? path.size() - 5 : 0);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".flac";
}

}  // namespace

// libsndfile's virtual file: a cursor over the new file the replacement holds.
struct SoundFileWriter::Stream {
    hostfs::Replacement file;
    sf_count_t position = 0;
    SNDFILE* sndfile = nullptr;
    // The order is that of SF_VIRTUAL_IO's fields: length, seek, read, write, tell.
    SF_VIRTUAL_IO io = {&Length, &Seek, &Read, &Write, &Tell};

    explicit Stream(hostfs::Replacement f) : file(std::move(f)) {}
    // This body runs before `file` is destroyed, so sf_close can still write through the
    // callbacks. After SoundFileWriter::close the handle is null and is not closed twice.
    ~Stream() {
        if (sndfile != nullptr) sf_close(sndfile);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    static Stream& Of(void* user) { return *static_cast<Stream*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).file.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        Stream& s = Of(user);
        sf_count_t base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? Length(user) : 0;
        // SEEK_SET counts from 0. From position 100, SEEK_CUR with -44 gives 56, while -200 is
        // held at 0, since the cursor is cast to unsigned for file access.
        s.position = std::max<sf_count_t>(0, base + offset);
        return s.position;
    }
    static sf_count_t Read(void* into, sf_count_t count, void* user) {
        Stream& s = Of(user);
        size_t got = s.file.read_at(static_cast<uint64_t>(s.position),
                                    {static_cast<uint8_t*>(into), static_cast<size_t>(count)});
        s.position += static_cast<sf_count_t>(got);
        return static_cast<sf_count_t>(got);
    }
    static sf_count_t Write(const void* bytes, sf_count_t count, void* user) {
        Stream& s = Of(user);
        size_t put =
            s.file.write_at(static_cast<uint64_t>(s.position),
                            {static_cast<const uint8_t*>(bytes), static_cast<size_t>(count)});
        s.position += static_cast<sf_count_t>(put);
        return static_cast<sf_count_t>(put);
    }
    static sf_count_t Tell(void* user) { return Of(user).position; }
};

SoundFileWriter::SoundFileWriter(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
SoundFileWriter::SoundFileWriter(SoundFileWriter&&) noexcept = default;
SoundFileWriter& SoundFileWriter::operator=(SoundFileWriter&&) noexcept = default;
SoundFileWriter::~SoundFileWriter() = default;

std::optional<SoundFileWriter> SoundFileWriter::Create(const std::string& path, int sample_rate_hz,
                                                       std::string& error) {
    std::optional<hostfs::Replacement> file =
        hostfs::Replacement::BeginWithHeader(path, "sound file", error);
    if (!file) return std::nullopt;
    // On the heap, so the address libsndfile holds stays good when the writer is moved.
    auto stream = std::make_unique<Stream>(std::move(*file));
    SF_INFO info{};
    info.samplerate = sample_rate_hz;
    info.channels = 1;
    info.format = (IsFlacName(path) ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    stream->sndfile = sf_open_virtual(&stream->io, SFM_WRITE, &info, stream.get());
    if (stream->sndfile == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    return SoundFileWriter(std::move(stream));
}

bool SoundFileWriter::write(std::span<const int16_t> samples) {
    if (!error_.empty() || samples.empty()) return error_.empty();
    const auto count = static_cast<sf_count_t>(samples.size());
    // The replacement is asked too, because its failure may not show in libsndfile's count; its
    // own reason is then preferred.
    if (sf_write_short(stream_->sndfile, samples.data(), count) != count ||
        stream_->file.failed()) {
        error_ = stream_->file.failed()
                     ? stream_->file.error()
                     : std::string("libsndfile: ") + sf_strerror(stream_->sndfile);
        return false;
    }
    samples_written_ += samples.size();
    // Flushed as it goes, on the caller's thread, rather than all at the close.
    unflushed_samples_ += samples.size();
    if (unflushed_samples_ >= kFlushEverySamples) {
        unflushed_samples_ = 0;
        if (!stream_->file.flush_written()) {
            error_ = stream_->file.error();
            return false;
        }
    }
    return true;
}

bool SoundFileWriter::close(std::string& error) {
    // The close writes the last block and completes the headers.
    const int closed = sf_close(stream_->sndfile);
    stream_->sndfile = nullptr;
    // The handle is gone, so the text comes from libsndfile's global error; an earlier write error
    // is kept as the first cause.
    if (error_.empty() && closed != 0) error_ = std::string("libsndfile: ") + sf_strerror(nullptr);
    if (!error_.empty()) {
        stream_->file.discard();
        error = error_;
        return false;
    }
    return stream_->file.commit(error);
}

}  // namespace voxar::host

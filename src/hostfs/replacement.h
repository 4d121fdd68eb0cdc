#pragma once
// A host file written so that a failure never destroys what was at its path.
//
// A regular file (symbolic links followed) is written to a temporary file in its own folder, which
// takes its permission bits (and owner, where the process may give it); commit() flushes it,
// renames it over the file the links lead to and flushes the folder. A link therefore stays a link,
// now to the new contents, and a failure anywhere, or an interrupting signal, removes only that
// temporary file. A device, FIFO or socket is written in place and never removed or renamed over; a
// folder is refused, and so is a file whose mode bits say read-only (checked as bits, because root
// may write anything).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hostfs/interrupt_cleanup.h"
#include "hostfs/write_target.h"

namespace voxar::hostfs {

// Temporary files start with this name and are never shown as the folder's files.
inline constexpr std::string_view kTemporaryPrefix = ".voxar-save-";

struct ReplacementOptions {
    // Start from the file's current contents (a file opened for writing) instead of from empty.
    bool keep_contents = false;
};

class Replacement {
  public:
    // Nothing, with the reason in `error`, when the path is refused or nothing can be created.
    static std::optional<Replacement> Begin(const std::filesystem::path& path, std::string& error,
                                            ReplacementOptions options = {});
    // The same for a file whose header is completed once all of it is written: refused as well
    // where the output cannot go back to the header (a pipe or a terminal). `kind` names the
    // file in that message ("WAV file").
    static std::optional<Replacement> BeginWithHeader(const std::filesystem::path& path,
                                                      std::string_view kind, std::string& error);
    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&& other) noexcept;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    // Without a commit the temporary file is removed and the old file is left as it was.
    ~Replacement();

    // Appends at the end of what append() wrote so far; false when not every byte was written.
    bool append(std::span<const uint8_t> bytes);
    // Writes at a byte offset; the count written, less than asked when the disk is full.
    size_t write_at(uint64_t offset, std::span<const uint8_t> bytes);
    // Reads back what the new file holds; the count read (0 at its end).
    size_t read_at(uint64_t offset, std::span<uint8_t> into);
    // Cuts or extends the new file.
    bool resize(uint64_t size);
    uint64_t size();

    // Whether write_at() can go back (false for a pipe or terminal written in place).
    bool seekable() const { return seekable_; }
    // A device, FIFO or socket, written where it is.
    bool in_place() const { return in_place_; }
    // The first failure, as a message naming the file; empty while all went well.
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }

    // Flushes what was written so far to the disk, so that a long output written on its own
    // thread leaves the commit's flush little to do. False after any failure.
    bool flush_written();

    // Puts the new file in place. False, with the first failure in `error`, when anything went
    // wrong; the old file is then untouched.
    bool commit(std::string& error);
    // Gives up: the temporary file is removed.
    void discard();

  private:
    Replacement(int fd, std::filesystem::path target, std::filesystem::path temporary,
                bool in_place);
    void note_failure(const std::string& what, int error_number);
    void close_fd();

    int fd_ = -1;
    std::filesystem::path target_;     // the file that commit() replaces (or writes in place)
    std::filesystem::path temporary_;  // empty when written in place
    InterruptCleanup cleanup_;
    bool in_place_ = false;
    bool seekable_ = true;
    uint64_t append_at_ = 0;
    std::string error_;
};

// The whole contents at once: Begin, append, commit.
bool ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                 std::string& error);

}  // namespace voxar::hostfs

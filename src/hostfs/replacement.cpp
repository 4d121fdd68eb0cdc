/*
 * Gives a write either a temporary file beside its target or the target itself. Begin() resolves
 * the path, refuses what must not be written, and returns a Replacement that owns the descriptor
 * and the temporary name. The writing calls go through that descriptor and keep the first failure
 * in error_, so callers may ignore single results and let commit() decide. commit() flushes,
 * closes and only then renames, and a recorded failure stops it before the rename. Destruction
 * without a commit goes through discard(), which is also what a failed Begin() relies on to clean
 * up.
 */
#include "hostfs/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace voxar::hostfs {

namespace fs = std::filesystem;

namespace {

// Names of at most NAME_MAX bytes: the prefix, as much of the file's name as fits, a dot and
// eight random hexadecimal digits.
constexpr size_t kNameMax = 255;
// "%08x" of a 32-bit value gives exactly this many digits, so the digits and their terminator fill
// the array in TemporaryName().
constexpr size_t kRandomDigits = 8;
constexpr int kNameAttempts = 100;
constexpr size_t kCopyBlock = 64 * 1024;

std::string Describe(int error_number) {
    return std::strerror(error_number);
}

// access() alone would let root through, so the owner's write bit is tested first; access() then
// covers a file whose bits allow its owner but not this process.
bool ReadOnlyByMode(const fs::path& path, mode_t mode) {
    return (mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A folder that cannot be examined counts as writable here, so that the later open() reports the
// actual reason.
bool FolderReadOnly(const fs::path& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && ReadOnlyByMode(folder, info.st_mode);
}

std::string TemporaryName(const fs::path& target, uint32_t random) {
    std::string name = target.filename().string();
    // With the 12-byte prefix this leaves 255 - 12 - 1 - 8 = 234 bytes. A 250-byte name is cut to
    // 234 and the result is exactly 255 bytes long; the cut counts bytes, not characters.
    size_t room = kNameMax - kTemporaryPrefix.size() - 1 - kRandomDigits;
    if (name.size() > room) name.resize(room);
    std::array<char, kRandomDigits + 1> digits{};
    std::snprintf(digits.data(), digits.size(), "%08x", random);
    return std::string(kTemporaryPrefix) + name + "." + digits.data();
}

// Writes every byte unless the disk refuses; the count written.
size_t WriteAll(int fd, const uint8_t* data, size_t size, int& error_number) {
    size_t done = 0;
    while (done < size) {
        ssize_t put = ::write(fd, data + done, size - done);
        // A signal arrived before any byte was written; the same range is tried again.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A return of 0 sets no errno, so it is reported as a full disk instead of looping
            // forever.
            error_number = put < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(put);
    }
    return done;
}

// Copies through the descriptor's own offset, which is left at the end of the copy; a later
// append() therefore continues after the old contents.
bool CopyContents(const fs::path& from, int to, int& error_number) {
    int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        error_number = errno;
        return false;
    }
    std::vector<uint8_t> block(kCopyBlock);
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(source, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error_number = errno;
            ok = false;
            break;
        }
        if (got == 0) break;
        auto count = static_cast<size_t>(got);
        if (WriteAll(to, block.data(), count, error_number) != count) {
            ok = false;
            break;
        }
    }
    ::close(source);
    return ok;
}

}  // namespace

Replacement::Replacement(int fd, fs::path target, fs::path temporary, bool in_place)
    : fd_(fd), target_(std::move(target)), temporary_(std::move(temporary)), in_place_(in_place) {
    // lseek() fails on a pipe, which is how an output that cannot go back is recognised.
    seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
    // An in-place target has an empty temporary_ and is never listed, so a signal cannot remove a
    // device or FIFO.
    if (!temporary_.empty()) cleanup_ = InterruptCleanup(temporary_.string());
}

std::optional<Replacement> Replacement::BeginWithHeader(const fs::path& path, std::string_view kind,
                                                        std::string& error) {
    std::optional<Replacement> file = Begin(path, error);
    // A temporary file is a regular file and can seek, so this refusal concerns targets written in
    // place. Returning nothing destroys the Replacement, which closes the descriptor.
    if (file && !file->seekable()) {
        error = "cannot write a " + std::string(kind) + " to " + path.string() +
                ": it cannot go back to complete the header (a pipe or a terminal)";
        return std::nullopt;
    }
    return file;
}

std::optional<Replacement> Replacement::Begin(const fs::path& path, std::string& error,
                                              ReplacementOptions options) {
    std::optional<WriteTarget> target = ResolveWriteTarget(path, error);
    if (!target) {
        // ResolveWriteTarget() has already put the path and the reason in `error`; only the
        // opening words are added.
        error = "cannot write " + error;
        return std::nullopt;
    }
    const std::string shown = path.string();
    switch (target->kind) {
        case TargetKind::kDirectory:
            error = "cannot write " + shown + ": it is a folder";
            return std::nullopt;
        case TargetKind::kOther: {
            if (ReadOnlyByMode(target->file, target->mode)) {
                error = "cannot write " + shown + ": it is read-only";
                return std::nullopt;
            }
            // No O_CREAT, since the target exists, and O_NOCTTY so that a terminal does not become
            // the controlling one. Opening a FIFO waits here until it has a reader.
            int fd = ::open(target->file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                error = "cannot write " + shown + ": " + Describe(errno);
                return std::nullopt;
            }
            return Replacement(fd, target->file, {}, true);
        }
        case TargetKind::kRegular:
            if (ReadOnlyByMode(target->file, target->mode)) {
                error = "cannot write " + shown + ": it is read-only";
                return std::nullopt;
            }
            break;
        case TargetKind::kMissing:
            break;
    }
    const fs::path folder = target->file.parent_path();
    // Creating the temporary file and renaming it both change the folder, so a writable file in a
    // read-only folder is refused too.
    if (FolderReadOnly(folder)) {
        error = "cannot write " + shown + ": its folder " + folder.string() + " is read-only";
        return std::nullopt;
    }
    const bool existing = target->kind == TargetKind::kRegular;
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        fs::path temporary = folder / TemporaryName(target->file, random());
        // A new file gets the usual permissions (the umask applies); a replacement gets the old
        // file's bits once it is ours alone.
        int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        existing ? 0600 : 0666);
        // O_EXCL makes a name already in use fail with EEXIST, which never touches that file; only
        // this error is worth another random name.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = "cannot write " + shown + ": " + Describe(errno);
            return std::nullopt;
        }
        // From here the object owns both the descriptor and the file, so every return below cleans
        // up through its destructor.
        Replacement replacement(fd, target->file, temporary, false);
        // The owner is set before the mode because changing the owner can clear the set-user-ID
        // and set-group-ID bits. Failing to keep the owner or group is tolerated, while failing to
        // keep the mode refuses the replacement.
        if (existing) {
            // Only root may give a file away; anyone may keep its group when a member of it.
            if (::fchown(fd, target->owner, target->group) != 0)
                (void)!::fchown(fd, static_cast<uid_t>(-1), target->group);
            if (::fchmod(fd, target->mode) != 0)
                replacement.note_failure("cannot keep the permissions of", errno);
        }
        int error_number = 0;
        if (existing && options.keep_contents && !CopyContents(target->file, fd, error_number))
            replacement.note_failure("cannot copy", error_number);
        if (replacement.failed()) {
            error = replacement.error();
            return std::nullopt;  // the destructor removes the temporary file
        }
        replacement.append_at_ = replacement.size();
        return replacement;
    }
    error = "cannot write " + shown + ": no free temporary name in " + folder.string();
    return std::nullopt;
}

// Begin() hands its result out by moving, so the source must lose the descriptor and the temporary
// name: otherwise its destructor would close the file and remove it under the new owner.
Replacement::Replacement(Replacement&& other) noexcept
    : fd_(other.fd_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      cleanup_(std::move(other.cleanup_)),
      in_place_(other.in_place_),
      seekable_(other.seekable_),
      append_at_(other.append_at_),
      error_(std::move(other.error_)) {
    other.fd_ = -1;
    other.temporary_.clear();
}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
    if (this != &other) {
        // Whatever this object was still writing is given up first; its descriptor and temporary
        // file would otherwise be left behind.
        discard();
        fd_ = other.fd_;
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        cleanup_ = std::move(other.cleanup_);
        in_place_ = other.in_place_;
        seekable_ = other.seekable_;
        append_at_ = other.append_at_;
        error_ = std::move(other.error_);
        other.fd_ = -1;
        other.temporary_.clear();
    }
    return *this;
}

Replacement::~Replacement() {
    discard();
}

void Replacement::note_failure(const std::string& what, int error_number) {
    // Only the first failure is kept, since later ones are often its consequences. A non-empty
    // error_ is also what failed() tests, so it is never cleared by discard().
    if (error_.empty()) error_ = what + " " + target_.string() + ": " + Describe(error_number);
}

// Writes at the descriptor's offset. write_at(), read_at() and resize() do not move that offset,
// so they can be mixed with appends: a header patched at 0 does not disturb where the next append
// goes.
bool Replacement::append(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return false;
    int error_number = 0;
    size_t put = WriteAll(fd_, bytes.data(), bytes.size(), error_number);
    append_at_ += put;
    if (put == bytes.size()) return true;
    note_failure("cannot write", error_number);
    return false;
}

size_t Replacement::write_at(uint64_t offset, std::span<const uint8_t> bytes) {
    if (fd_ < 0) return 0;
    size_t done = 0;
    while (done < bytes.size()) {
        // pwrite() may take only part of the range, so each round goes on at offset + done.
        // Writing beyond the end extends the file, with the gap reading as zeros.
        ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            note_failure("cannot write", put < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(put);
    }
    return done;
}

// Needs a temporary file, which is opened for reading and writing; a target written in place is
// open for writing only and gives 0.
size_t Replacement::read_at(uint64_t offset, std::span<uint8_t> into) {
    if (fd_ < 0) return 0;
    size_t done = 0;
    while (done < into.size()) {
        ssize_t got =
            ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool Replacement::resize(uint64_t size) {
    if (fd_ < 0) return false;
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return true;
    note_failure("cannot resize", errno);
    return false;
}

// Asks the file system, so growth through write_at() and resize() counts as well; 0 once the
// descriptor is closed.
uint64_t Replacement::size() {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

void Replacement::close_fd() {
    if (fd_ < 0) return;
    // An interrupted close() is not repeated: the descriptor may already be released, and its
    // number may belong to another file by then.
    if (::close(fd_) != 0 && errno != EINTR) note_failure("cannot close", errno);
    fd_ = -1;
}

bool Replacement::flush_written() {
    // A target written in place is not flushed, and after an earlier failure there is nothing
    // worth flushing.
    if (in_place_ || fd_ < 0 || failed()) return !failed();
    if (::fdatasync(fd_) != 0) note_failure("cannot flush", errno);
    return !failed();
}

bool Replacement::commit(std::string& error) {
    // Catches a commit() after discard() or after an earlier commit(): without a descriptor there
    // is nothing to put in place.
    if (fd_ < 0 && error_.empty()) error_ = "cannot write " + target_.string() + ": not open";
    // The contents must reach the disk before the rename; otherwise a crash could leave the
    // target's name on a file whose data never arrived.
    if (!in_place_ && fd_ >= 0 && ::fsync(fd_) != 0) note_failure("cannot flush", errno);
    // Closed before failed() is tested, because close() can itself report a write error, and that
    // must still prevent the rename.
    close_fd();
    if (failed()) {
        error = error_;
        discard();
        return false;
    }
    if (in_place_) return true;
    // Both names are in one folder, so the rename stays within a file system and replaces the
    // target in one step: other processes see the old file or the new one.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        note_failure("cannot replace", errno);
        error = error_;
        discard();
        return false;
    }
    cleanup_.release();  // the temporary name is gone: nothing for a signal to remove
    // Keeps the destructor's discard() from unlinking a name that is no longer ours.
    temporary_.clear();
    // The rename is durable only once the folder is flushed. Some file systems cannot flush a
    // folder at all (EINVAL); they have nothing more to do.
    int folder = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        if (::fsync(folder) != 0 && errno != EINVAL)
            note_failure("cannot flush the folder of", errno);
        ::close(folder);
    }
    error = error_;
    return !failed();
}

// May be called repeatedly: each resource is marked as gone once it is given up. For a target
// written in place it only closes, and bytes already sent stay sent.
void Replacement::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    // Left the list only after the unlink, so a signal in between still finds the name.
    cleanup_.release();
}

bool ReplaceFile(const fs::path& path, std::span<const uint8_t> bytes, std::string& error) {
    std::optional<Replacement> file = Replacement::Begin(path, error);
    if (!file) return false;
    // The result can be ignored: a failed append is remembered, and commit() then refuses and
    // reports it.
    file->append(bytes);
    return file->commit(error);
}

}  // namespace voxar::hostfs

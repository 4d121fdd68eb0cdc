/*
 * Works out which file a write to a path would land on, with its kind, mode and owner. stat()
 * decides first: what exists is classified, and a regular file gets its real path. When nothing is
 * found, dangling links are followed by hand, because realpath() is used only on what must already
 * exist. Nothing is opened or created, so the answer can be out of date when the caller acts on
 * it.
 */
#include "hostfs/write_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace voxar::hostfs {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

std::string Reason(const fs::path& path, int error_number) {
    return path.string() + ": " + std::strerror(error_number);
}

std::optional<fs::path> RealPath(const fs::path& path, int& error_number) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        error_number = errno;
        return std::nullopt;
    }
    return fs::path(resolved);
}

// The path a dangling chain of links ends at: the first name in it that does not exist.
std::optional<fs::path> EndOfLinks(fs::path path, int& error_number) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0) {
            // A missing folder on the way also gives ENOENT; the caller finds that out when it
            // resolves the parent.
            if (errno == ENOENT) return path;
            error_number = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(link.st_mode)) {
            error_number = EEXIST;  // appeared meanwhile: the caller's stat raced with a writer
            return std::nullopt;
        }
        char text[PATH_MAX];
        // readlink() adds no terminator, so the string is built from the returned length.
        ssize_t length = ::readlink(path.c_str(), text, sizeof text - 1);
        if (length < 0) {
            error_number = errno;
            return std::nullopt;
        }
        fs::path next(std::string(text, static_cast<size_t>(length)));
        // A relative link counts from the folder that holds it: /a/b/save pointing to ../c/x gives
        // /a/b/../c/x, and the caller's realpath() on the folder removes the "..".
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    error_number = ELOOP;
    return std::nullopt;
}

}  // namespace

std::optional<WriteTarget> ResolveWriteTarget(const fs::path& path, std::string& error) {
    if (path.empty()) {
        error = "an empty file name";
        return std::nullopt;
    }
    WriteTarget target;
    int error_number = 0;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // Keeps the permission, set-ID and sticky bits and drops the file type.
        target.mode = info.st_mode & 07777;
        target.owner = info.st_uid;
        target.group = info.st_gid;
        if (S_ISDIR(info.st_mode)) {
            target.kind = TargetKind::kDirectory;
            target.file = path;
        } else if (S_ISREG(info.st_mode)) {
            target.kind = TargetKind::kRegular;
            auto real = RealPath(path, error_number);
            if (!real) {
                error = Reason(path, error_number);
                return std::nullopt;
            }
            target.file = *real;
        } else {
            target.kind = TargetKind::kOther;
            target.file = path;
        }
        return target;
    }
    if (errno != ENOENT) {
        error = Reason(path, errno);
        return std::nullopt;
    }
    // Nothing there, or a link to nothing: the new file goes where the last link points.
    auto end = EndOfLinks(fs::absolute(path), error_number);
    if (!end) {
        error = Reason(path, error_number);
        return std::nullopt;
    }
    fs::path folder = end->parent_path();
    // Only the folder has to exist; the last name is added back unresolved.
    auto real_folder = RealPath(folder.empty() ? fs::path(".") : folder, error_number);
    if (!real_folder) {
        error = Reason(path, error_number);
        return std::nullopt;
    }
    target.kind = TargetKind::kMissing;
    target.file = *real_folder / end->filename();
    return target;
}

}  // namespace voxar::hostfs

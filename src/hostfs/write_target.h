#pragma once
// Where a write to a host path really lands: symbolic links followed to the file they name (which
// may not exist yet), and what kind of file that is.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace voxar::hostfs {

enum class TargetKind {
    kMissing,    // nothing there yet: a new regular file is created
    kRegular,    // replaced through a temporary file beside it
    kDirectory,  // refused
    kOther,      // a device, FIFO or socket: written in place, never removed or renamed over
};

struct WriteTarget {
    // For kMissing and kRegular the absolute path with every link resolved, in a folder that
    // exists; for kOther the path as given (it is opened, never renamed).
    std::filesystem::path file;
    TargetKind kind = TargetKind::kMissing;
    mode_t mode = 0;  // permission bits of an existing file
    uid_t owner = 0;
    gid_t group = 0;
};

// Nothing, with the reason in `error`, when the path cannot be resolved (a folder on the way is
// missing or not a folder, a loop of links, no permission to look).
std::optional<WriteTarget> ResolveWriteTarget(const std::filesystem::path& path,
                                              std::string& error);

}  // namespace voxar::hostfs

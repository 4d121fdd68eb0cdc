/*
 * Compares two paths by device and inode when both exist, and otherwise by the path a write to
 * each would land on.
 */
#include "hostfs/same_file.h"

#include <sys/stat.h>

#include <string>

#include "hostfs/write_target.h"

namespace voxar::hostfs {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    std::string error;
    auto target_a = ResolveWriteTarget(a, error);
    auto target_b = ResolveWriteTarget(b, error);
    // A path that cannot be resolved matches nothing.
    return target_a && target_b && target_a->file == target_b->file;
}

bool ShareOneFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (!SameFile(a, b)) return false;
    std::string error;
    // Either path would do here, since both lead to one file.
    auto target = ResolveWriteTarget(a, error);
    return target && (target->kind == TargetKind::kRegular || target->kind == TargetKind::kMissing);
}

}  // namespace voxar::hostfs

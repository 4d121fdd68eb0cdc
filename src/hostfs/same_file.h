#pragma once
// Whether two host paths name one file, however they are spelled: through links, "..", or as
// two names of one device.
#include <filesystem>

namespace voxar::hostfs {

// Existing files are the same when they are one inode on one device; a file still to be created
// is the same as another when both resolve to the same path.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace voxar::hostfs

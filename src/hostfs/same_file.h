#pragma once
// Whether two host paths name one file, however they are spelled: through links, "..", or as
// two names of one device.
#include <filesystem>

namespace voxar::hostfs {

// Existing files are the same when they are one inode on one device; a file still to be created
// is the same as another when both resolve to the same path.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether two outputs (or an output and an input) would meet in one file that is replaced as a
// whole: the same regular file, or the same one still to be created. A device or FIFO is written
// in place and may be shared (/dev/null for two outputs, a terminal for the script and a log).
bool ShareOneFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace voxar::hostfs

/*
 * Gives each test its own folder under the system's temporary directory and deletes it, contents
 * included, when the Scratch object goes out of scope. Write and Read handle whole files in binary
 * mode, so bytes pass unchanged.
 */
#include "scratch.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace voxar::hostfs::testing {

namespace fs = std::filesystem;

Scratch::Scratch() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable copy.
    std::string name = (fs::temp_directory_path() / "voxar-hostfs-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = name;
}

Scratch::~Scratch() {
    std::error_code ignored;
    // Folders a test made read-only must be writable again to be emptied.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        // is_directory follows links, so without the second test a link's target outside the
        // folder could have its permissions changed.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::set<std::string> Scratch::names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_))
        found.insert(entry.path().filename().string());
    return found;
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> Read(const fs::path& path) {
    // A file that cannot be opened gives nullopt, while an empty one gives an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace voxar::hostfs::testing

#pragma once
// A scratch folder for the file tests, and small helpers to look at what it holds.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace voxar::hostfs::testing {

class Scratch {
  public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    // The names in the folder (links not followed), temporary files included.
    std::set<std::string> names() const;

  private:
    std::filesystem::path path_;
};

void Write(const std::filesystem::path& path, const std::string& bytes);
std::optional<std::string> Read(const std::filesystem::path& path);

}  // namespace voxar::hostfs::testing

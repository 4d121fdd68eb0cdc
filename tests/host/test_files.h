#pragma once
// Scratch folders and file helpers for the host tests.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voxar::host::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& text);
std::optional<std::string> ReadFile(const std::string& path);

// The contents of an 8-bit palette PNG as the file holds them.
struct DecodedPng {
    uint32_t width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    std::vector<uint8_t> palette;     // red, green, blue per entry
    std::vector<uint8_t> pixels;      // one byte a pixel, row by row
    std::vector<std::string> chunks;  // chunk types in file order
};
std::optional<DecodedPng> ReadPng(const std::string& path);

}  // namespace voxar::host::testing

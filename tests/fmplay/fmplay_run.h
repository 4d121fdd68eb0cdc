#pragma once
// Runs the real fmplay executable in a scratch folder, as a user's shell does, and reads back
// its OPL2 register log.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/timing.h"

namespace voxar::fmplay::testing {

// A fresh folder of its own under the temporary folder, removed at the end.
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

void WriteFile(const std::string& path, const std::string& bytes);
std::optional<std::string> ReadFile(const std::string& path);

struct Outcome {
    int status = -1;  // -1 when a signal ended it
    std::string out, err;
};

// fmplay in `folder` with the arguments (shell words), standard input from /dev/null.
Outcome RunFmplayBinary(const ScratchFolder& folder, const std::string& arguments,
                        const std::string& shell_setup = "");

struct LoggedWrite {
    pc::Tick tick;
    uint8_t reg, value;
};
struct OplTrace {
    std::vector<LoggedWrite> writes;
    std::optional<pc::Tick> end;
};
OplTrace ParseOplLog(const std::string& text);

// A key-on write (B0h + channel with bit 5) and the A0h value the channel had then.
struct KeyOn {
    pc::Tick tick;
    uint8_t channel;
    uint8_t fnumber_low, block_and_high;
};
std::vector<KeyOn> KeyOns(const OplTrace& trace);

// Plays `song` (the bytes of ZUZOVIZ.VXR) headless under `script`; the outcome and the log.
struct SongRun {
    Outcome outcome;
    OplTrace trace;
};
SongRun PlaySong(const std::string& song, const std::string& script);

}  // namespace voxar::fmplay::testing

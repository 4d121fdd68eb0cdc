#pragma once
// Temporary files that an interrupted process must not leave behind. While a replacement is being
// written its temporary file is listed here; SIGINT, SIGTERM or SIGHUP with their default action
// (the process ends) first remove every listed file, by the exact name it was created under, and
// then end the process as the signal would have. Where the program handles the signal itself (the
// desktop frontend asks before it quits) or ignores it, nothing is installed: the process goes on,
// and unwinding removes the files as every failure does.
#include <string>

namespace voxar::hostfs {

// A listed temporary file; leaving the list when destroyed or released.
class InterruptCleanup {
  public:
    InterruptCleanup() = default;
    explicit InterruptCleanup(const std::string& temporary_path);
    ~InterruptCleanup() { release(); }
    InterruptCleanup(InterruptCleanup&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    InterruptCleanup& operator=(InterruptCleanup&& other) noexcept;
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

    // The file has been renamed or removed: a signal must no longer remove that name.
    void release();
    // False when the list was full or the path too long (the file is then only removed by
    // unwinding).
    bool listed() const { return slot_ >= 0; }

  private:
    int slot_ = -1;
};

// How many temporary files can be listed at once: the headless captures, a shot, and every file
// the emulated DOS may hold open for writing.
inline constexpr int kMaxListedTemporaries = 64;

}  // namespace voxar::hostfs

#pragma once
// The DOS file system over the host's: drive C: is the host root and other letters exist only
// when the host maps them to a folder; the program image is a read-only file on a drive of its
// own. The current directory of C: starts as the host's. Names match without regard to case;
// host names that are not DOS names are reached through their NAME~N.EXT aliases.
//
// Saving never loses the previous file: the first write to a file (or its creation) goes to a
// hidden temporary file beside it (hostfs::Replacement), which replaces the file only when it is
// closed after every write succeeded. A write the host cannot complete comes back short, as on
// DOS, and that file is discarded at its close. A failed save therefore leaves the old file as it
// was, and a crash leaves the old or the new one; a link stays a link, permissions stay.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hostfs/replacement.h"

namespace voxar::pc {

// DOS error codes (returned in AX with the carry flag set).
namespace dos_error {
inline constexpr uint16_t kInvalidFunction = 0x01;
inline constexpr uint16_t kFileNotFound = 0x02;
inline constexpr uint16_t kPathNotFound = 0x03;
inline constexpr uint16_t kTooManyOpenFiles = 0x04;
inline constexpr uint16_t kAccessDenied = 0x05;
inline constexpr uint16_t kInvalidHandle = 0x06;
inline constexpr uint16_t kInvalidAccess = 0x0C;
inline constexpr uint16_t kInvalidDrive = 0x0F;
inline constexpr uint16_t kNotSameDevice = 0x11;
inline constexpr uint16_t kNoMoreFiles = 0x12;
inline constexpr uint16_t kWriteFault = 0x1D;
inline constexpr uint16_t kReadFault = 0x1E;
}  // namespace dos_error

// A host file shown to the program under another name, in the folder C:'s current directory is at
// start; it shadows a host file of that name there. Empty: none.
struct ServedFile {
    std::string dos_name;  // "NAME.EXT"
    std::filesystem::path host_path;
};

// One directory entry as find first / find next report it.
struct DosDirectoryEntry {
    std::string name;        // "NAME.EXT", upper case
    uint8_t attributes = 0;  // 10h directory, 20h archive, 01h read-only
    uint16_t time = 0, date = 0;
    uint32_t size = 0;
};

// Faults the machine can inject into the file functions, so that tests reach every failure path
// a disk has. None is set on a machine as it is made.
struct DosFileFaults {
    std::optional<uint64_t> disk_full_after;  // bytes all writes together may put on the disk
    bool refuse_create = false;               // every create fails (access denied)
    bool refuse_open = false;                 // every open fails (access denied)
    // The n-th open (counting from 1) finds its file gone: removed from the host just before.
    std::optional<uint32_t> vanish_at_open;
    // Runs at a close just before the new file would replace the old one (a test ends the
    // process there, as a crash would).
    std::function<void()> before_replace;
    // The n-th read of a host file (counting from 1) fails with a read fault; nothing is read.
    std::optional<uint32_t> read_fault_at;
    // Bytes all reads of host files together return; past them a read comes back short, as from
    // a file cut short under the program.
    std::optional<uint64_t> reads_end_after;
    // The n-th write (counting from 1) fails with a write fault; nothing is written, and the
    // file is discarded at its close.
    std::optional<uint32_t> write_fault_at;
    // Every close of a host file fails (access denied); the handle is gone all the same, and a
    // file being written is discarded, its old contents kept.
    bool fail_close = false;
};

class DosFiles {
  public:
    static constexpr int kHandles = 20;  // per process, 0..4 being the standard devices

    // `host_current_directory` becomes C:'s current directory; `drives` map letters to folders.
    DosFiles(const std::filesystem::path& host_current_directory,
             const std::map<char, std::string>& drives, char image_drive, std::string image_name,
             std::vector<uint8_t> image, DosFileFaults faults = {}, ServedFile served = {});
    ~DosFiles();

    struct Result {
        uint16_t error = 0;  // 0 = success
        uint32_t value = 0;  // handle, byte count or position
    };

    Result open(const std::string& path, uint8_t mode);
    Result create(const std::string& path, uint8_t attributes);
    Result close(uint16_t handle);
    Result read(uint16_t handle, std::span<uint8_t> into);
    Result write(uint16_t handle, std::span<const uint8_t> bytes);  // empty: truncate here
    Result seek(uint16_t handle, uint8_t origin, int32_t offset);
    Result remove(const std::string& path);
    Result rename(const std::string& from, const std::string& to);

    // The entries of the directory named in `mask`'s path whose names match its last component
    // and whose hidden/system/directory bits are a subset of `attributes`, in a fixed order:
    // "." and ".." first in subdirectories, then by name.
    std::optional<std::vector<DosDirectoryEntry>> find(const std::string& mask, uint8_t attributes,
                                                       uint16_t& error);

    uint8_t current_drive() const { return static_cast<uint8_t>(current_drive_ - 'A'); }
    // Select drive (0 = A:); an invalid drive is ignored. Returns the number of drive letters.
    uint8_t select_drive(uint8_t drive);
    uint16_t change_directory(const std::string& path);
    // The current directory of a drive (0 = default, 1 = A:), without drive and leading '\'.
    std::optional<std::string> current_directory(uint8_t drive) const;

  private:
    struct Drive {
        std::filesystem::path root;      // host folder (empty for the image drive)
        std::vector<std::string> cwd;    // DOS components below the root
        std::filesystem::path cwd_host;  // the host folder they lead to
        bool image = false;
    };
    struct OpenFile;
    struct Resolved {
        char drive = 0;
        std::filesystem::path host;    // the host path (may not exist yet for the last part)
        std::vector<std::string> dos;  // DOS components from the root
        bool exists = false;
        bool served = false;  // the served file: read-only
    };

    std::optional<Resolved> resolve(const std::string& path, uint16_t& error) const;
    std::optional<std::filesystem::path> lookup(const std::filesystem::path& dir,
                                                const std::string& dos_name) const;
    int free_handle() const;
    OpenFile* file(uint16_t handle);
    bool begin_writing(OpenFile& f);
    // How many of `count` bytes the injected disk still takes.
    size_t disk_room(size_t count) const;

    std::map<char, Drive> drives_;
    char current_drive_ = 'C';
    char image_drive_;
    std::string image_name_;
    std::vector<uint8_t> image_;
    std::vector<std::unique_ptr<OpenFile>> handles_;
    DosFileFaults faults_;
    ServedFile served_;
    std::vector<std::string> served_dos_path_;  // its DOS components from C:'s root
    uint64_t bytes_written_ = 0, bytes_read_ = 0;
    uint32_t opens_ = 0, reads_ = 0, writes_ = 0;
};

}  // namespace voxar::pc

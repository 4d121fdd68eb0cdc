/*
 * Carries out DOS file functions on host folders, with one extra drive that holds just the program
 * image in memory. Paths go through resolve(), which walks them from a drive's root or current
 * directory and yields both the DOS components and the host path. Open files sit in handles_, and
 * their position is kept here rather than in the host stream. Writing never alters the old file in
 * place: it fills a hostfs::Replacement, which close() commits or, after a failed write, discards.
 * The switches and counters in faults_ make chosen operations fail, counted over all handles
 * together.
 */
#include "pc/dos_files.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "pc/dos_names.h"

namespace voxar::pc {

namespace fs = std::filesystem;

namespace {

// The temporary files of saves in progress (or left by a crash); never listed.
bool IsSaveCopy(const std::string& host_name) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return host_name.rfind(hostfs::kTemporaryPrefix, 0) == 0;
}

struct CloseStream {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// Looks at the owner's write bit alone: mode 0444 is read-only, 0644 is not. A file whose status
// cannot be read counts as writable, which leaves the operation itself to report the trouble.
bool ReadOnly(const fs::path& p) {
    std::error_code ec;
    auto perms = fs::status(p, ec).permissions();
    return !ec && (perms & fs::perms::owner_write) == fs::perms::none;
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    return parts;
}

void DosTimestamp(const fs::path& p, uint16_t& time, uint16_t& date) {
    std::error_code ec;
    auto written = fs::last_write_time(p, ec);
    // Without a timestamp the caller's time and date stay as they were.
    if (ec) return;
    // No time zone is applied, so the DOS stamp is in UTC.
    auto sys = std::chrono::file_clock::to_sys(written);
    auto day = std::chrono::floor<std::chrono::days>(sys);
    std::chrono::year_month_day ymd{day};
    std::chrono::hh_mm_ss hms{std::chrono::floor<std::chrono::seconds>(sys - day)};
    // The year has seven bits counted from 1980, so years are held to 1980 through 2107. 15 March
    // 2024 is 44 << 9 | 3 << 5 | 15 = 586Fh.
    int year = std::clamp(static_cast<int>(ymd.year()) - 1980, 0, 127);
    date = static_cast<uint16_t>(year << 9 | static_cast<unsigned>(ymd.month()) << 5 |
                                 static_cast<unsigned>(ymd.day()));
    // Seconds have five bits and count in twos: 13:45:30 is 13 << 11 | 45 << 5 | 15 = 6DAFh.
    time = static_cast<uint16_t>(hms.hours().count() << 11 | hms.minutes().count() << 5 |
                                 hms.seconds().count() / 2);
}

}  // namespace

// An open file has exactly one source of bytes: the image, the stream, or the replacement once
// writing has begun. read() and seek() test for the first and the last and otherwise use the
// stream, so begin_writing() must not leave a file with neither.
struct DosFiles::OpenFile {
    bool image = false;
    uint8_t access = 0;                              // 0 read, 1 write, 2 read/write
    fs::path path;                                   // the file as the directory shows it
    std::unique_ptr<std::FILE, CloseStream> stream;  // the file as it was opened, for reading
    std::optional<hostfs::Replacement> replacement;  // once written: the new file, until the close
    bool failed = false;  // a write came up short: the new file is discarded at the close
    // Signed and wider than DOS's own, because a seek may land before the start; read() then
    // returns no bytes and write() refuses.
    int64_t position = 0;
};

DosFiles::DosFiles(const fs::path& host_current_directory,
                   const std::map<char, std::string>& drives, char image_drive,
                   std::string image_name, std::vector<uint8_t> image, DosFileFaults faults,
                   ServedFile served)
    : image_drive_(image_drive),
      image_name_(std::move(image_name)),
      image_(std::move(image)),
      faults_(std::move(faults)),
      served_(std::move(served)) {
    // The size is fixed here. Entries 0 to 4 stay empty, since those numbers belong to the
    // standard devices that Dos handles.
    handles_.resize(kHandles);
    // C: is the whole host tree unless the configured drives below replace it.
    drives_['C'] = Drive{fs::path("/"), {}, fs::path("/"), false};
    for (const auto& [letter, folder] : drives) {
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        if (upper >= 'A' && upper <= 'Z')
            drives_[upper] = Drive{fs::path(folder), {}, fs::path(folder), false};
    }
    // Set after the configured drives, so the image wins a letter that both claim.
    if (!image_.empty()) drives_[image_drive_] = Drive{{}, {}, {}, true};

    // C:'s current directory: the host's, each component under the name DOS lists it by. Where
    // C: is a folder of its own (a sandbox) and the host's directory lies outside it, C:\.
    const fs::path root = drives_['C'].root;
    fs::path dir = root;
    std::vector<std::string>& cwd = drives_['C'].cwd;
    std::error_code ec;
    fs::path below = fs::absolute(host_current_directory, ec)
                         .lexically_normal()
                         .lexically_relative(fs::absolute(root, ec).lexically_normal());
    // With C: at /home/me/box and the host in /home/me, the relative path is "..", which lies
    // outside and is cleared. With C: at / it would be home/me.
    if (below.empty() || *below.begin() == "..") below.clear();
    for (const fs::path& part : below) {
        if (part == ".") continue;
        std::vector<std::string> hosts;
        // The whole folder is listed for each component, because the DOS name of one entry is
        // assigned among its neighbours.
        for (const auto& e : fs::directory_iterator(dir, ec))
            hosts.push_back(e.path().filename());
        std::sort(hosts.begin(), hosts.end());
        auto names = dos_names::AssignNames(hosts);
        auto it = std::find(hosts.begin(), hosts.end(), part.string());
        // A component that is not found ends the walk, and C: starts in the deepest folder
        // reached.
        if (it == hosts.end()) break;
        cwd.push_back(names[static_cast<size_t>(it - hosts.begin())]);
        // cwd and dir grow by one component together; resolve() needs them to name the same folder
        // when it handles "..".
        dir /= part;
    }
    drives_['C'].cwd_host = dir;
    // The served file appears in the directory C: starts in and stays at that path when the
    // program changes directory. Without a valid DOS name and a host path, served_dos_path_ stays
    // empty and resolve() skips it.
    if (auto name = dos_names::Normalize(served_.dos_name); name && !served_.host_path.empty()) {
        served_dos_path_ = cwd;
        served_dos_path_.push_back(*name);
    }
}

// A file still open when the machine goes (the window closed in the middle of a save) was never
// finished: its new contents are discarded with it and the old file stays, rather than a part
// of a save replacing a whole file.
DosFiles::~DosFiles() = default;

// Finds the host file behind a DOS name by assigning names to the whole folder again and looking
// for a match.
std::optional<fs::path> DosFiles::lookup(const fs::path& dir, const std::string& dos_name) const {
    std::error_code ec;
    std::vector<std::string> hosts;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename();
        if (!IsSaveCopy(name)) hosts.push_back(name);
    }
    // Directory order is unspecified, so the names are sorted before aliases are assigned. find()
    // filters and sorts the same way, so a name it lists leads back to the same host file here.
    std::sort(hosts.begin(), hosts.end());
    auto names = dos_names::AssignNames(hosts);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == dos_name) return dir / hosts[i];
    return std::nullopt;
}

// Walks the path component by component on the host, from the drive's root or (for a relative
// path) from the current directory's host folder: a current directory reached through an alias
// stays the folder it was, whatever names appear beside it later.
std::optional<DosFiles::Resolved> DosFiles::resolve(const std::string& path,
                                                    uint16_t& error) const {
    // Set in advance, so each early return below reports a missing path. A missing last component
    // is no such failure: the result comes back with exists false, which lets create() use it.
    error = dos_error::kPathNotFound;
    Resolved r;
    std::string rest = path;
    r.drive = current_drive_;
    if (rest.size() >= 2 && rest[1] == ':') {
        r.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        rest = rest.substr(2);
    }
    auto drive = drives_.find(r.drive);
    if (drive == drives_.end()) return std::nullopt;
    const Drive& d = drive->second;
    std::vector<std::string> parts = Split(rest);
    bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    // Drops the empty part before the leading separator. A lone "\" then leaves one empty part,
    // which counts as trailing and resolves to the root.
    if (absolute) parts.erase(parts.begin());
    fs::path host = absolute ? d.root : d.cwd_host;
    // D:FILE without a separator starts from D:'s own current directory, not from that of the
    // current drive.
    if (!absolute) r.dos = d.cwd;
    bool exists = true;  // every component so far was found
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        if (part.empty()) {
            if (last) break;  // a trailing '\'
            return std::nullopt;
        }
        if (part == ".") continue;
        if (!exists) return std::nullopt;  // a missing folder on the way
        if (part == "..") {
            // The root has no parent, so ".." there is refused. Elsewhere the DOS components and
            // the host path each lose one part, which keeps them in step.
            if (r.dos.empty()) return std::nullopt;
            r.dos.pop_back();
            host = host.parent_path();
            continue;
        }
        auto name = dos_names::Normalize(part);
        if (!name) return std::nullopt;
        r.dos.push_back(*name);
        // The image drive has no host folders to search; its names are only collected here.
        if (d.image) continue;
        auto found = lookup(host, *name);
        if (!found) {
            if (!last) return std::nullopt;
            // A file yet to be created gets its normalised DOS name as its host name.
            host /= *name;
            exists = false;
            continue;
        }
        std::error_code ec;
        // A plain file in the middle of a path is a missing path, not a missing file.
        if (!last && !fs::is_directory(*found, ec)) return std::nullopt;
        host = *found;
    }

    // Checked after the walk, so the served file takes precedence over a host file of that name,
    // and the folders leading to it must still exist.
    if (r.drive == 'C' && !served_dos_path_.empty() && r.dos == served_dos_path_) {
        r.host = served_.host_path;
        r.served = true;
        std::error_code ec;
        r.exists = fs::exists(r.host, ec);
        error = r.exists ? 0 : dos_error::kFileNotFound;
        return r;
    }
    if (d.image) {
        if (r.dos.size() > 1) return std::nullopt;
        r.exists = r.dos.size() == 1 && r.dos[0] == image_name_;
        if (!r.exists) error = dos_error::kFileNotFound;
        return r;
    }
    r.host = host;
    r.exists = exists;
    error = exists ? 0 : dos_error::kFileNotFound;
    return r;
}

// Hands out the lowest free number, as DOS does, or -1 when the table is full.
int DosFiles::free_handle() const {
    for (int h = 5; h < kHandles; ++h)
        if (!handles_[h]) return h;
    return -1;
}

// Null stands for a number out of range, a closed handle and a standard device alike; callers
// answer all three with an invalid handle.
DosFiles::OpenFile* DosFiles::file(uint16_t handle) {
    return handle < kHandles ? handles_[handle].get() : nullptr;
}

DosFiles::Result DosFiles::open(const std::string& path, uint8_t mode) {
    // The low three bits are the access and the higher ones sharing and inheritance, which are
    // ignored: mode 42h opens for read and write.
    uint8_t access = mode & 7;
    if (access > 2) return {dos_error::kInvalidAccess};
    uint16_t error;
    auto r = resolve(path, error);
    if (!r) return {error};
    if (!r->exists) return {dos_error::kFileNotFound};
    int handle = free_handle();
    if (handle < 0) return {dos_error::kTooManyOpenFiles};
    auto f = std::make_unique<OpenFile>();
    f->access = access;
    if (drives_.at(r->drive).image) {
        // The program image opens with any access; writes to it are refused.
        f->image = true;
    } else {
        if (faults_.refuse_open) return {dos_error::kAccessDenied};
        // The count rises only while this fault is set and only for opens that get this far. The
        // removed file is then caught by the existence test below.
        if (faults_.vanish_at_open && ++opens_ == *faults_.vanish_at_open) {
            std::error_code gone;
            fs::remove(r->host, gone);
        }
        std::error_code ec;
        if (!fs::exists(r->host, ec)) return {dos_error::kFileNotFound};
        if (fs::is_directory(r->host, ec)) return {dos_error::kAccessDenied};
        // Only a request to write is refused here; the served file and read-only files still open
        // for reading.
        if (access != 0 && (r->served || ReadOnly(r->host))) return {dos_error::kAccessDenied};
        f->path = r->host;
        // Opened for reading even when the program asked to write, since writes go to a
        // replacement.
        f->stream.reset(std::fopen(r->host.c_str(), "rb"));
        if (!f->stream) return {dos_error::kAccessDenied};
    }
    // The entry is stored last, so no failure above uses up a handle.
    handles_[handle] = std::move(f);
    return {0, static_cast<uint32_t>(handle)};
}

DosFiles::Result DosFiles::create(const std::string& path, uint8_t /*attributes*/) {
    uint16_t error;
    auto r = resolve(path, error);
    if (!r) return {error};
    if (drives_.at(r->drive).image || r->served) return {dos_error::kAccessDenied};
    std::error_code ec;
    if (r->exists && (fs::is_directory(r->host, ec) || ReadOnly(r->host)))
        return {dos_error::kAccessDenied};
    // A handle is secured before the replacement begins, so a full table leaves no temporary file
    // behind.
    int handle = free_handle();
    if (handle < 0) return {dos_error::kTooManyOpenFiles};
    if (faults_.refuse_create) return {dos_error::kAccessDenied};
    auto f = std::make_unique<OpenFile>();
    f->access = 2;
    f->path = r->host;
    // The new file starts empty beside the old one, which stays until the close.
    std::string refused;
    f->replacement = hostfs::Replacement::Begin(r->host, refused);
    if (!f->replacement) return {dos_error::kAccessDenied};
    handles_[handle] = std::move(f);
    return {0, static_cast<uint32_t>(handle)};
}

// The first write to an opened file starts its new contents as a copy of the old ones, which
// the close puts in the file's place.
bool DosFiles::begin_writing(OpenFile& f) {
    // Already true after create() or an earlier write.
    if (f.replacement) return true;
    if (f.image || f.access == 0) return false;
    std::string refused;
    hostfs::ReplacementOptions keep;
    keep.keep_contents = true;
    f.replacement = hostfs::Replacement::Begin(f.path, refused, keep);
    if (!f.replacement) return false;
    // The old stream is given up only once the copy exists, so after a failed start the file can
    // still be read. From here on reads come from the copy and see the program's own writes.
    f.stream.reset();
    return true;
}

// The limit covers the bytes written to all files together: with a limit of 1000 and 900 written,
// a request for 200 gets 100. The inner min keeps the unsigned subtraction from wrapping.
size_t DosFiles::disk_room(size_t count) const {
    if (!faults_.disk_full_after) return count;
    uint64_t left = *faults_.disk_full_after - std::min(*faults_.disk_full_after, bytes_written_);
    return static_cast<size_t>(std::min<uint64_t>(count, left));
}

DosFiles::Result DosFiles::close(uint16_t handle) {
    OpenFile* f = file(handle);
    if (!f) return {dos_error::kInvalidHandle};
    // The handle is free from here on whatever the result, and an uncommitted replacement is
    // discarded when `owned` goes out of scope.
    std::unique_ptr<OpenFile> owned = std::move(handles_[handle]);
    if (faults_.fail_close && !owned->image) return {dos_error::kAccessDenied};
    // A file that was never written has nothing to put in place.
    if (!owned->replacement) return {};
    // A short write means the new file is incomplete: the old one stays, and the close says so.
    if (owned->failed) return {dos_error::kAccessDenied};
    // Runs at the last moment before the new file takes the old one's place.
    if (faults_.before_replace) faults_.before_replace();
    std::string error;
    if (!owned->replacement->commit(error)) return {dos_error::kAccessDenied};
    return {};
}

DosFiles::Result DosFiles::read(uint16_t handle, std::span<uint8_t> into) {
    OpenFile* f = file(handle);
    if (!f) return {dos_error::kInvalidHandle};
    if (f->access == 1) return {dos_error::kAccessDenied};
    // Before the start there is nothing to read, which is reported like the end of the file.
    if (f->position < 0) return {0, 0};
    if (!f->image && faults_.read_fault_at && ++reads_ == *faults_.read_fault_at)
        return {dos_error::kReadFault};
    // Shortens the read so that all files together yield no more than the limit: with 100 allowed
    // and 90 read, a request for 50 gets 10.
    if (!f->image && faults_.reads_end_after)
        into = into.first(static_cast<size_t>(std::min<uint64_t>(
            into.size(),
            *faults_.reads_end_after - std::min(*faults_.reads_end_after, bytes_read_))));
    size_t got = 0;
    if (f->image) {
        auto at = static_cast<uint64_t>(f->position);
        if (at < image_.size()) {
            got = std::min<size_t>(into.size(), image_.size() - at);
            std::copy_n(image_.begin() + static_cast<ptrdiff_t>(at), got, into.begin());
        }
    } else if (f->replacement) {
        got = f->replacement->read_at(static_cast<uint64_t>(f->position), into);
    } else {
        // The stream must be positioned for every read, because seek() changes only `position` and
        // may leave the stream at its end.
        std::fseek(f->stream.get(), f->position, SEEK_SET);
        got = std::fread(into.data(), 1, into.size(), f->stream.get());
        std::clearerr(f->stream.get());
    }
    if (!f->image) bytes_read_ += got;
    f->position += static_cast<int64_t>(got);
    return {0, static_cast<uint32_t>(got)};
}

DosFiles::Result DosFiles::write(uint16_t handle, std::span<const uint8_t> bytes) {
    OpenFile* f = file(handle);
    if (!f) return {dos_error::kInvalidHandle};
    // The position is tested first, so a refused write does not start a replacement.
    if (f->position < 0 || !begin_writing(*f)) return {dos_error::kAccessDenied};
    if (faults_.write_fault_at && ++writes_ == *faults_.write_fault_at) {
        // Nothing clears this mark, so later writes that succeed do not rescue the file at the
        // close.
        f->failed = true;
        return {dos_error::kWriteFault};
    }
    if (bytes.empty()) {
        // A write of no bytes cuts or extends the file at the current position.
        if (!f->replacement->resize(static_cast<uint64_t>(f->position))) f->failed = true;
        // A resize that failed is not reported here; the program learns of it from close().
        return {0, 0};
    }
    size_t room = disk_room(bytes.size());
    size_t put = f->replacement->write_at(static_cast<uint64_t>(f->position), bytes.first(room));
    if (put < bytes.size()) f->failed = true;  // disk full: DOS reports the short count only
    bytes_written_ += put;
    // Advances by what was stored, so after a short write the position is where the data ends.
    f->position += static_cast<int64_t>(put);
    return {0, static_cast<uint32_t>(put)};
}

DosFiles::Result DosFiles::seek(uint16_t handle, uint8_t origin, int32_t offset) {
    OpenFile* f = file(handle);
    if (!f) return {dos_error::kInvalidHandle};
    if (origin > 2) return {dos_error::kInvalidFunction};
    int64_t base = 0;
    // An origin of 0 keeps the base at the start, 1 counts from the current position and 2 from
    // the end: in a file of 100 bytes, origin 2 with offset -4 gives 96.
    if (origin == 1) base = f->position;
    if (origin == 2) {
        if (f->image) {
            base = static_cast<int64_t>(image_.size());
        } else if (f->replacement) {
            base = static_cast<int64_t>(f->replacement->size());
        } else {
            // Measuring moves the stream, which does no harm because read() positions it again.
            std::fseek(f->stream.get(), 0, SEEK_END);
            base = std::ftell(f->stream.get());
        }
    }
    // Moving past the end, or even before the start, is no error in itself.
    f->position = base + offset;
    // The low 32 bits go back, so a position of -4 is returned as FFFFFFFCh.
    return {0, static_cast<uint32_t>(f->position)};
}

DosFiles::Result DosFiles::remove(const std::string& path) {
    uint16_t error;
    auto r = resolve(path, error);
    if (!r) return {error};
    if (!r->exists) return {dos_error::kFileNotFound};
    std::error_code ec;
    // Folders are refused explicitly, because fs::remove would also delete an empty one.
    if (drives_.at(r->drive).image || r->served || fs::is_directory(r->host, ec) ||
        ReadOnly(r->host))
        return {dos_error::kAccessDenied};
    // A false result without an error means there was nothing to delete, which also counts as a
    // failure.
    if (!fs::remove(r->host, ec) || ec) return {dos_error::kAccessDenied};
    return {};
}

DosFiles::Result DosFiles::rename(const std::string& from, const std::string& to) {
    uint16_t error;
    auto a = resolve(from, error);
    if (!a) return {error};
    if (!a->exists) return {dos_error::kFileNotFound};
    // The new name must lie in an existing folder, though the name itself has to be unused.
    auto b = resolve(to, error);
    if (!b) return {error};
    if (a->drive != b->drive) return {dos_error::kNotSameDevice};
    // An existing target is refused because a host rename may silently replace it. Both paths are
    // on the same drive by now, so one image test covers both.
    if (b->exists || a->served || b->served || drives_.at(a->drive).image)
        return {dos_error::kAccessDenied};
    std::error_code ec;
    fs::rename(a->host, b->host, ec);
    if (ec) return {dos_error::kAccessDenied};
    return {};
}

std::optional<std::vector<DosDirectoryEntry>> DosFiles::find(const std::string& mask,
                                                             uint8_t attributes, uint16_t& error) {
    size_t cut = mask.find_last_of("\\/:");
    std::string dir_part = cut == std::string::npos ? "" : mask.substr(0, cut + 1);
    std::string pattern_text = cut == std::string::npos ? mask : mask.substr(cut + 1);
    if (!dir_part.empty() && dir_part.back() == ':') dir_part += ".";
    if (dir_part.empty()) dir_part = ".";
    auto dir = resolve(dir_part, error);
    if (!dir || !dir->exists) {
        // Replaces the error from resolve(), so a folder that is missing as the last component is
        // also reported as a missing path.
        error = dos_error::kPathNotFound;
        return std::nullopt;
    }
    dos_names::FcbName pattern = dos_names::CompileMask(pattern_text);
    std::vector<DosDirectoryEntry> found;
    // An empty list carries this error, while a missing folder returns nullopt; it is cleared at
    // the end if something matched.
    error = dos_error::kNoMoreFiles;
    if (attributes == 0x08) return found;  // only the volume label, and there is none

    auto wanted = [&](const DosDirectoryEntry& e) {
        // 16h covers hidden (02h), system (04h) and directory (10h). An entry with one of these is
        // listed only if the request has the same bit: asking with 10h lists folders but not a
        // hidden file of 22h. Read-only and archive bits do not matter.
        uint8_t special = e.attributes & 0x16;
        return (special & ~attributes & 0x16) == 0 &&
               dos_names::Matches(pattern, dos_names::ToFcb(e.name));
    };
    if (drives_.at(dir->drive).image) {
        DosDirectoryEntry e{image_name_, 0x20, 0, 0, static_cast<uint32_t>(image_.size())};
        if (wanted(e)) found.push_back(e);
    } else {
        std::error_code ec;
        if (!fs::is_directory(dir->host, ec)) {
            error = dos_error::kPathNotFound;
            return std::nullopt;
        }
        // As in DOS, the root has no "." and ".." entries; elsewhere they come ahead of the sorted
        // names.
        if (!dir->dos.empty()) {
            for (const char* dots : {".", ".."}) {
                DosDirectoryEntry e{dots, 0x10, 0, 0, 0};
                DosTimestamp(dir->host, e.time, e.date);
                if (wanted(e)) found.push_back(e);
            }
        }
        std::vector<std::string> hosts;
        for (const auto& entry : fs::directory_iterator(dir->host, ec)) {
            std::string name = entry.path().filename();
            if (!IsSaveCopy(name)) hosts.push_back(name);
        }
        std::sort(hosts.begin(), hosts.end());
        // names[i] belongs to hosts[i], so hosts must not be reordered after this; only the
        // finished entries are sorted, by DOS name.
        auto names = dos_names::AssignNames(hosts);
        std::vector<DosDirectoryEntry> entries;
        for (size_t i = 0; i < hosts.size(); ++i) {
            fs::path p = dir->host / hosts[i];
            DosDirectoryEntry e;
            e.name = names[i];
            bool is_dir = fs::is_directory(p, ec);
            e.attributes = is_dir ? 0x10 : 0x20;
            if (!is_dir && ReadOnly(p)) e.attributes |= 0x01;
            if (hosts[i][0] == '.') e.attributes |= 0x02;  // dot files are the host's hidden files
            if (!is_dir) e.size = static_cast<uint32_t>(fs::file_size(p, ec));
            DosTimestamp(p, e.time, e.date);
            if (wanted(e)) entries.push_back(e);
        }
        std::sort(
            entries.begin(), entries.end(),
            [](const DosDirectoryEntry& a, const DosDirectoryEntry& b) { return a.name < b.name; });
        found.insert(found.end(), entries.begin(), entries.end());
    }
    if (!found.empty()) error = 0;
    return found;
}

uint8_t DosFiles::select_drive(uint8_t drive) {
    char letter = static_cast<char>('A' + drive);
    // An unknown drive leaves the current one unchanged without an error; the program finds out by
    // asking for the current drive.
    if (drive < 26 && drives_.count(letter)) current_drive_ = letter;
    // The map is ordered by letter, so its last key is the highest drive. The count returned is at
    // least 5: a highest drive of C: gives 5, F: gives 6.
    char highest = drives_.rbegin()->first;
    return static_cast<uint8_t>(std::max(5, highest - 'A' + 1));
}

uint16_t DosFiles::change_directory(const std::string& path) {
    uint16_t error;
    auto r = resolve(path, error);
    if (!r || !r->exists) return dos_error::kPathNotFound;
    // The drive named in the path gets the new directory, and the current drive does not change.
    Drive& d = drives_.at(r->drive);
    std::error_code ec;
    if (d.image ? !r->dos.empty() : !fs::is_directory(r->host, ec)) return dos_error::kPathNotFound;
    d.cwd = r->dos;
    // The host folder is kept with the DOS names, so relative paths start from it without looking
    // the aliases up again.
    d.cwd_host = r->host;
    return 0;
}

std::optional<std::string> DosFiles::current_directory(uint8_t drive) const {
    // 0 means the current drive and 1 is A:, so 3 is C:.
    char letter = drive == 0 ? current_drive_ : static_cast<char>('A' + drive - 1);
    auto it = drives_.find(letter);
    if (it == drives_.end()) return std::nullopt;
    std::string out;
    // Joined without a drive or leading separator, as DOS returns it; the root gives an empty
    // string.
    for (const std::string& part : it->second.cwd) {
        if (!out.empty()) out += '\\';
        out += part;
    }
    return out;
}

}  // namespace voxar::pc

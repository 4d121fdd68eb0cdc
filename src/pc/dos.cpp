/*
 * Answers a DOS program's INT 21h calls from the emulated machine's registers and memory.
 * install() lays out the environment block and the program's PSP, then hooks the vector; from then
 * on service() picks a handler by AH. Path and file handlers copy their names out of guest memory,
 * pass the work to DosFiles and turn its result into carry and AX. Text for handles 1 and 2 goes
 * to the frontend instead. Find first and find next are tied together by an id kept in the
 * program's DTA, which selects a stored listing in searches_.
 */
#include "pc/dos.h"

#include "pc/dos_functions.h"
#include "pc/pc.h"
#include "pc/unwind.h"

namespace voxar::pc {

namespace {
constexpr uint16_t kInvalidFunction = 0x01;
constexpr uint16_t kPspEnvironmentField = 0x2C;
constexpr size_t kMaxPath = 200;
// 4Eh and 4Fh have no closing call, so searches a program abandons halfway would pile up without a
// cap.
constexpr size_t kKeptSearches = 64;
constexpr uint8_t kSearchMark = 0x56;  // our mark in the DTA's reserved bytes

// Error 0 clears carry and leaves AX alone, so a handler with a result in AX sets it before
// calling this; any other code replaces AX.
void Finish(Registers& r, uint16_t error) {
    r.set_carry(error != 0);
    if (error) r.ax = error;
}
}  // namespace

Dos::Dos(Pc& pc) : pc_(pc) {
    const PcConfig& c = pc.config();
    // An empty host directory becomes "/", which starts C: at its root, whether C: is the whole
    // host tree or one folder of it.
    files_ = std::make_unique<DosFiles>(
        c.host_current_directory.empty() ? "/" : c.host_current_directory, c.drives,
        c.program_image_drive, c.program_image_name, c.program_image, c.file_faults, c.served_file);
}

Dos::~Dos() = default;

void Dos::install() {
    build_environment();
    // The routine holds a bare `this`, so this object has to stay in place for as long as the
    // vector can be called.
    pc_.cpu().set_vector(0x21, pc_.cpu().install_routine([this](Registers& r) { service(r); }));
}

// The environment block: NAME=value strings, an empty string, the word 0001h, then the fully
// qualified path of the program. The PSP's word at 2Ch holds its segment.
void Dos::build_environment() {
    // The strings, the word and the path together have to fit the 2560 bytes between segment 0060h
    // and the PSP at 0100h.
    Memory& m = pc_.memory();
    uint32_t at = Memory::linear(kEnvironmentSegment, 0);
    auto put = [&](const std::string& s) {
        for (char c : s)
            m.write8(at++, static_cast<uint8_t>(c));
        m.write8(at++, 0);
    };
    for (const std::string& entry : pc_.config().environment)
        put(entry);
    // Following the last string's own zero, this byte is the empty string that ends the list. With
    // A=1 and B=2 the strings take 600h to 607h, this zero 608h, the word 609h and the path starts
    // at 60Bh.
    m.write8(at++, 0);
    m.write16(at, 1);
    at += 2;
    put(pc_.config().program_path);

    m.write16(kPspSegment, 0x00, 0x20CD);  // INT 20h, as every PSP begins
    m.write16(kPspSegment, kPspEnvironmentField, kEnvironmentSegment);
    // This is also where dta_ points at first, so a find before any 1Ah call writes over the
    // command tail.
    m.write8(kPspSegment, 0x80, 0);  // empty command tail
    m.write8(kPspSegment, 0x81, 0x0D);
}

// Standard output and error reach the host's; a CR that precedes an LF is dropped there.
void Dos::write_text(int handle, const std::string& bytes) {
    // A CR is held back until the next byte shows whether an LF follows, even across calls: "A\r"
    // and then "\nB" come out as "A" and "\nB", while "\rX" keeps its CR. Each handle has its own
    // flag, so error output between the two halves does not disturb standard output.
    std::string out;
    out.reserve(bytes.size());
    bool& pending = pending_cr_[handle];
    for (char c : bytes) {
        if (pending && c != '\n') out.push_back('\r');
        pending = c == '\r';
        if (!pending) out.push_back(c);
    }
    if (out.empty()) return;
    if (Frontend* f = pc_.frontend())
        f->on_text(handle == 2 ? TextStream::kStandardError : TextStream::kStandardOutput, out);
}

// One entry per function this DOS offers; every other function fails as DOS fails an unknown one.
const Dos::FunctionTable& Dos::functions() {
    static constexpr FunctionTable kTable = [] {
        // Value-initialised to null pointers, which is how service() recognises a function that is
        // not offered.
        FunctionTable table{};
        auto set = [&table](DosFunction f, Handler h) { table[static_cast<uint8_t>(f)] = h; };
        set(DosFunction::kWriteCharacter, &Dos::write_character);
        set(DosFunction::kWriteString, &Dos::write_string);
        set(DosFunction::kSelectDrive, &Dos::select_drive);
        set(DosFunction::kCurrentDrive, &Dos::current_drive);
        set(DosFunction::kSetDta, &Dos::set_dta);
        set(DosFunction::kSetVector, &Dos::set_vector);
        set(DosFunction::kGetDta, &Dos::get_dta);
        set(DosFunction::kVersion, &Dos::version);
        set(DosFunction::kGetVector, &Dos::get_vector);
        set(DosFunction::kChangeDirectory, &Dos::change_directory);
        set(DosFunction::kCreate, &Dos::create);
        set(DosFunction::kOpen, &Dos::open);
        set(DosFunction::kClose, &Dos::close);
        set(DosFunction::kRead, &Dos::read);
        set(DosFunction::kWrite, &Dos::write);
        set(DosFunction::kDelete, &Dos::remove);
        set(DosFunction::kSeek, &Dos::seek);
        set(DosFunction::kCurrentDirectory, &Dos::current_directory);
        set(DosFunction::kTerminate, &Dos::terminate);
        set(DosFunction::kFindFirst, &Dos::find_first);
        set(DosFunction::kFindNext, &Dos::find_next);
        set(DosFunction::kRename, &Dos::rename);
        set(DosFunction::kGetPsp, &Dos::get_psp);
        return table;
    }();
    return kTable;
}

void Dos::service(Registers& r) {
    if (Handler handler = functions()[r.ah()]) return (this->*handler)(r);
    Finish(r, kInvalidFunction);
}

void Dos::write_character(Registers& r) {
    write_text(1, std::string(1, static_cast<char>(r.dl())));
    r.set_al(r.dl());
}

void Dos::write_string(Registers& r) {
    std::string text;
    // The offset wraps inside the segment as a 16-bit register does, and the size limit ends the
    // loop when no '$' exists anywhere in it.
    for (uint16_t off = r.dx;; ++off) {
        uint8_t c = pc_.memory().read8(r.ds, off);
        if (c == '$' || text.size() >= 0xFFFF) break;
        text.push_back(static_cast<char>(c));
    }
    write_text(1, text);
    r.set_al('$');
}

void Dos::current_drive(Registers& r) {
    r.set_al(files_->current_drive());
}

void Dos::set_vector(Registers& r) {
    pc_.cpu().set_vector(r.al(), {r.ds, r.dx});
}

void Dos::version(Registers& r) {
    // AL holds the major number and AH the minor one, hence 5 in the low byte.
    r.ax = 0x0005;  // DOS 5.0
    r.bx = 0;
    r.cx = 0;
}

void Dos::get_vector(Registers& r) {
    FarPointer v = pc_.cpu().vector(r.al());
    r.es = v.segment;
    r.bx = v.offset;
}

void Dos::terminate(Registers& r) {
    // The exception passes out through service(), so control does not come back to the program
    // after this call.
    throw ProgramExited{r.al()};
}

void Dos::get_psp(Registers& r) {
    r.bx = kPspSegment;
}

std::string Dos::read_asciiz(uint16_t segment, uint16_t offset) const {
    std::string s;
    // The offset wraps within the segment. A string with no zero in its first 200 bytes is cut
    // there without an error.
    for (size_t i = 0; i < kMaxPath; ++i) {
        uint8_t c = pc_.memory().read8(segment, static_cast<uint16_t>(offset + i));
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// Writes only from offset 15h on, because the bytes before it hold the mark and search id that
// find_next() needs.
void Dos::fill_dta(const DosDirectoryEntry& e) {
    Memory& m = pc_.memory();
    auto at = [&](uint16_t off) { return static_cast<uint16_t>(dta_.offset + off); };
    m.write8(dta_.segment, at(0x15), e.attributes);
    m.write16(dta_.segment, at(0x16), e.time);
    m.write16(dta_.segment, at(0x18), e.date);
    m.write32(dta_.segment, at(0x1A), e.size);
    // An 8.3 name has at most 12 characters, so 13 bytes always end in a zero; README.TXT is
    // followed by three.
    for (uint16_t i = 0; i < 13; ++i)
        m.write8(dta_.segment, at(static_cast<uint16_t>(0x1E + i)),
                 i < e.name.size() ? static_cast<uint8_t>(e.name[i]) : 0);
}

void Dos::next_entry(Registers& r, uint16_t search) {
    auto it = searches_.find(search);
    // An unknown id and a used-up list give the same answer. The list is dropped on the call after
    // its last entry, and later calls with that id end here too.
    if (it == searches_.end() || it->second.next >= it->second.entries.size()) {
        if (it != searches_.end()) searches_.erase(it);
        return Finish(r, dos_error::kNoMoreFiles);
    }
    fill_dta(it->second.entries[it->second.next++]);
    Finish(r, 0);
}

// AX takes the low 16 bits of the value, and only on success; seek() places the high half in DX
// itself.
void Dos::finish(Registers& r, const DosFiles::Result& result) {
    if (result.error == 0) r.ax = static_cast<uint16_t>(result.value);
    Finish(r, result.error);
}

void Dos::select_drive(Registers& r) {
    r.set_al(files_->select_drive(r.dl()));
}

void Dos::set_dta(Registers& r) {
    // Search state is found through the DTA, so a program can interleave two searches by switching
    // between two DTAs.
    dta_ = {r.ds, r.dx};
}

void Dos::get_dta(Registers& r) {
    r.es = dta_.segment;
    r.bx = dta_.offset;
}

void Dos::change_directory(Registers& r) {
    Finish(r, files_->change_directory(read_asciiz(r.ds, r.dx)));
}

void Dos::create(Registers& r) {
    finish(r, files_->create(read_asciiz(r.ds, r.dx), static_cast<uint8_t>(r.cx)));
}

void Dos::open(Registers& r) {
    finish(r, files_->open(read_asciiz(r.ds, r.dx), r.al()));
}

void Dos::close(Registers& r) {
    finish(r, files_->close(r.bx));
}

std::span<uint8_t> Dos::transfer_buffer(const Registers& r) {
    // A transfer that would run past the segment's end wraps in real DOS's own copy; keep it
    // inside memory and let the memory check refuse the rest.
    std::span<uint8_t> view = pc_.memory().view(Memory::linear(r.ds, r.dx), r.cx);
    // With CX = 0 an empty span is the right answer, so callers compare the size with CX instead
    // of testing for empty.
    return view.size() == r.cx ? view : std::span<uint8_t>{};
}

void Dos::read(Registers& r) {
    std::span<uint8_t> view = transfer_buffer(r);
    if (view.size() != r.cx) return Finish(r, dos_error::kAccessDenied);
    // The bytes land directly in guest memory, and AX receives the number read, which may be less
    // than CX.
    finish(r, files_->read(r.bx, view));
}

void Dos::write(Registers& r) {
    if (r.bx >= 5) {
        std::span<uint8_t> view = transfer_buffer(r);
        if (view.size() != r.cx) return Finish(r, dos_error::kAccessDenied);
        return finish(r, files_->write(r.bx, view));
    }
    // Handles 0, 3 and 4 report success with the full count, and their bytes go nowhere.
    if (r.bx != 1 && r.bx != 2) {
        r.ax = r.cx;  // the other standard devices take everything
        r.set_carry(false);
        return;
    }
    // Console text is read byte by byte, so a buffer that crosses the segment's end wraps instead
    // of being refused.
    std::string text;
    text.reserve(r.cx);
    for (uint16_t i = 0; i < r.cx; ++i)
        text.push_back(
            static_cast<char>(pc_.memory().read8(r.ds, static_cast<uint16_t>(r.dx + i))));
    write_text(r.bx, text);
    r.ax = r.cx;
    r.set_carry(false);
}

void Dos::remove(Registers& r) {
    finish(r, files_->remove(read_asciiz(r.ds, r.dx)));
}

void Dos::seek(Registers& r) {
    // CX:DX is one signed 32-bit number: FFFFh:FFFCh means 4 bytes back.
    auto offset = static_cast<int32_t>(static_cast<uint32_t>(r.cx) << 16 | r.dx);
    DosFiles::Result result = files_->seek(r.bx, r.al(), offset);
    // Position 12345h returns as DX = 1 and AX = 2345h. On an error DX keeps the caller's value.
    if (result.error == 0) r.dx = static_cast<uint16_t>(result.value >> 16);
    finish(r, result);
}

void Dos::current_directory(Registers& r) {
    auto dir = files_->current_directory(r.dl());
    if (!dir) return Finish(r, dos_error::kInvalidDrive);
    // The bound i <= size writes the closing zero as well; the caller's buffer is 64 bytes, enough
    // for 63 characters and that zero.
    for (size_t i = 0; i <= dir->size() && i < 64; ++i)
        pc_.memory().write8(r.ds, static_cast<uint16_t>(r.si + i),
                            i < dir->size() ? static_cast<uint8_t>((*dir)[i]) : 0);
    r.ax = 0x0100;
    Finish(r, 0);
}

void Dos::find_first(Registers& r) {
    Memory& m = pc_.memory();
    uint16_t error = 0;
    auto entries = files_->find(read_asciiz(r.ds, r.dx), static_cast<uint8_t>(r.cx), error);
    // The error comes from find(), which tells a missing folder from a folder with no match.
    if (!entries || entries->empty()) return Finish(r, error);
    uint16_t id = next_search_++;
    // Id 0 is skipped when the counter wraps: after 65535 comes 1.
    if (next_search_ == 0) next_search_ = 1;
    searches_[id] = Search{std::move(*entries), 0};
    while (searches_.size() > kKeptSearches)
        searches_.erase(searches_.begin());
    // The mark and id must be in the DTA before the program continues, since find_next() has
    // nothing else to go by.
    m.write8(dta_.segment, dta_.offset, kSearchMark);
    m.write16(dta_.segment, static_cast<uint16_t>(dta_.offset + 1), id);
    next_entry(r, id);
}

void Dos::find_next(Registers& r) {
    Memory& m = pc_.memory();
    // A DTA that no search has filled, or that the program has since reused, lacks the mark and
    // ends the listing.
    if (m.read8(dta_.segment, dta_.offset) != kSearchMark)
        return Finish(r, dos_error::kNoMoreFiles);
    next_entry(r, m.read16(dta_.segment, static_cast<uint16_t>(dta_.offset + 1)));
}

void Dos::rename(Registers& r) {
    finish(r, files_->rename(read_asciiz(r.ds, r.dx), read_asciiz(r.es, r.di)));
}

}  // namespace voxar::pc

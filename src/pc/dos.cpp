#include "pc/dos.h"

#include "pc/pc.h"
#include "pc/unwind.h"

namespace voxar::pc {

namespace {
constexpr uint16_t kInvalidFunction = 0x01;
constexpr uint16_t kPspEnvironmentField = 0x2C;
constexpr size_t kMaxPath = 200;
constexpr size_t kKeptSearches = 64;
constexpr uint8_t kSearchMark = 0x56;  // our mark in the DTA's reserved bytes

void Finish(Registers& r, uint16_t error) {
    r.set_carry(error != 0);
    if (error) r.ax = error;
}
}  // namespace

Dos::Dos(Pc& pc) : pc_(pc) {
    const PcConfig& c = pc.config();
    files_ = std::make_unique<DosFiles>(
        c.host_current_directory.empty() ? "/" : c.host_current_directory, c.drives,
        c.program_image_drive, c.program_image_name, c.program_image);
}

Dos::~Dos() = default;

void Dos::install() {
    build_environment();
    pc_.cpu().set_vector(0x21, pc_.cpu().install_routine([this](Registers& r) { service(r); }));
}

// The environment block: NAME=value strings, an empty string, the word 0001h, then the fully
// qualified path of the program. The PSP's word at 2Ch holds its segment.
void Dos::build_environment() {
    Memory& m = pc_.memory();
    uint32_t at = Memory::linear(kEnvironmentSegment, 0);
    auto put = [&](const std::string& s) {
        for (char c : s)
            m.write8(at++, static_cast<uint8_t>(c));
        m.write8(at++, 0);
    };
    for (const std::string& entry : pc_.config().environment)
        put(entry);
    m.write8(at++, 0);
    m.write16(at, 1);
    at += 2;
    put(pc_.config().program_path);

    m.write16(kPspSegment, 0x00, 0x20CD);  // INT 20h, as every PSP begins
    m.write16(kPspSegment, kPspEnvironmentField, kEnvironmentSegment);
    m.write8(kPspSegment, 0x80, 0);  // empty command tail
    m.write8(kPspSegment, 0x81, 0x0D);
}

// Standard output and error reach the host's; a CR that precedes an LF is dropped there.
void Dos::write_text(int handle, const std::string& bytes) {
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

void Dos::service(Registers& r) {
    Memory& m = pc_.memory();
    switch (r.ah()) {
        case 0x02:
            write_text(1, std::string(1, static_cast<char>(r.dl())));
            r.set_al(r.dl());
            break;
        case 0x09: {
            std::string text;
            for (uint16_t off = r.dx;; ++off) {
                uint8_t c = m.read8(r.ds, off);
                if (c == '$' || text.size() >= 0xFFFF) break;
                text.push_back(static_cast<char>(c));
            }
            write_text(1, text);
            r.set_al('$');
            break;
        }
        case 0x19:
            r.set_al(files_->current_drive());
            break;
        case 0x25:
            pc_.cpu().set_vector(r.al(), {r.ds, r.dx});
            break;
        case 0x30:
            r.ax = 0x0005;  // DOS 5.0
            r.bx = 0;
            r.cx = 0;
            break;
        case 0x35: {
            FarPointer v = pc_.cpu().vector(r.al());
            r.es = v.segment;
            r.bx = v.offset;
            break;
        }
        case 0x40: {
            if (r.bx >= 5) {
                file_service(r);
                break;
            }
            if (r.bx != 1 && r.bx != 2) {
                r.ax = r.cx;  // the other standard devices take everything
                r.set_carry(false);
                break;
            }
            std::string text;
            text.reserve(r.cx);
            for (uint16_t i = 0; i < r.cx; ++i)
                text.push_back(static_cast<char>(m.read8(r.ds, static_cast<uint16_t>(r.dx + i))));
            write_text(r.bx, text);
            r.ax = r.cx;
            r.set_carry(false);
            break;
        }
        case 0x4C:
            throw ProgramExited{r.al()};
        case 0x62:
            r.bx = kPspSegment;
            break;
        case 0x0E:
        case 0x1A:
        case 0x2F:
        case 0x3B:
        case 0x3C:
        case 0x3D:
        case 0x3E:
        case 0x3F:
        case 0x41:
        case 0x42:
        case 0x47:
        case 0x4E:
        case 0x4F:
        case 0x56:
            file_service(r);
            break;
        default:
            // Functions this DOS does not offer fail the way DOS fails an unknown function.
            r.ax = kInvalidFunction;
            r.set_carry(true);
            break;
    }
}

std::string Dos::read_asciiz(uint16_t segment, uint16_t offset) const {
    std::string s;
    for (size_t i = 0; i < kMaxPath; ++i) {
        uint8_t c = pc_.memory().read8(segment, static_cast<uint16_t>(offset + i));
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

void Dos::fill_dta(const DosDirectoryEntry& e) {
    Memory& m = pc_.memory();
    auto at = [&](uint16_t off) { return static_cast<uint16_t>(dta_.offset + off); };
    m.write8(dta_.segment, at(0x15), e.attributes);
    m.write16(dta_.segment, at(0x16), e.time);
    m.write16(dta_.segment, at(0x18), e.date);
    m.write32(dta_.segment, at(0x1A), e.size);
    for (uint16_t i = 0; i < 13; ++i)
        m.write8(dta_.segment, at(static_cast<uint16_t>(0x1E + i)),
                 i < e.name.size() ? static_cast<uint8_t>(e.name[i]) : 0);
}

void Dos::find_next(Registers& r, uint16_t search) {
    auto it = searches_.find(search);
    if (it == searches_.end() || it->second.next >= it->second.entries.size()) {
        if (it != searches_.end()) searches_.erase(it);
        return Finish(r, dos_error::kNoMoreFiles);
    }
    fill_dta(it->second.entries[it->second.next++]);
    Finish(r, 0);
}

void Dos::file_service(Registers& r) {
    Memory& m = pc_.memory();
    DosFiles& f = *files_;
    DosFiles::Result result;
    switch (r.ah()) {
        case 0x0E:
            r.set_al(f.select_drive(r.dl()));
            return;
        case 0x1A:
            dta_ = {r.ds, r.dx};
            return;
        case 0x2F:
            r.es = dta_.segment;
            r.bx = dta_.offset;
            return;
        case 0x3B:
            return Finish(r, f.change_directory(read_asciiz(r.ds, r.dx)));
        case 0x3C:
            result = f.create(read_asciiz(r.ds, r.dx), static_cast<uint8_t>(r.cx));
            break;
        case 0x3D:
            result = f.open(read_asciiz(r.ds, r.dx), r.al());
            break;
        case 0x3E:
            result = f.close(r.bx);
            break;
        case 0x3F:
        case 0x40: {
            uint32_t start = Memory::linear(r.ds, r.dx);
            // A transfer that would run past the segment's end wraps in real DOS's own copy;
            // keep it inside memory and let the memory check refuse the rest.
            auto view = m.view(start, r.cx);
            if (view.size() != r.cx) return Finish(r, dos_error::kAccessDenied);
            if (r.ah() == 0x3F) {
                result = f.read(r.bx, view);
            } else {
                result = f.write(r.bx, view);
            }
            break;
        }
        case 0x41:
            result = f.remove(read_asciiz(r.ds, r.dx));
            break;
        case 0x42: {
            auto offset = static_cast<int32_t>(static_cast<uint32_t>(r.cx) << 16 | r.dx);
            result = f.seek(r.bx, r.al(), offset);
            if (result.error == 0) r.dx = static_cast<uint16_t>(result.value >> 16);
            break;
        }
        case 0x47: {
            auto dir = f.current_directory(r.dl());
            if (!dir) return Finish(r, dos_error::kInvalidDrive);
            for (size_t i = 0; i <= dir->size() && i < 64; ++i)
                m.write8(r.ds, static_cast<uint16_t>(r.si + i),
                         i < dir->size() ? static_cast<uint8_t>((*dir)[i]) : 0);
            r.ax = 0x0100;
            return Finish(r, 0);
        }
        case 0x4E: {
            uint16_t error = 0;
            auto entries = f.find(read_asciiz(r.ds, r.dx), static_cast<uint8_t>(r.cx), error);
            if (!entries || entries->empty()) return Finish(r, error);
            uint16_t id = next_search_++;
            if (next_search_ == 0) next_search_ = 1;
            searches_[id] = Search{std::move(*entries), 0};
            while (searches_.size() > kKeptSearches)
                searches_.erase(searches_.begin());
            m.write8(dta_.segment, dta_.offset, kSearchMark);
            m.write16(dta_.segment, static_cast<uint16_t>(dta_.offset + 1), id);
            return find_next(r, id);
        }
        case 0x4F:
            if (m.read8(dta_.segment, dta_.offset) != kSearchMark)
                return Finish(r, dos_error::kNoMoreFiles);
            return find_next(r, m.read16(dta_.segment, static_cast<uint16_t>(dta_.offset + 1)));
        case 0x56:
            result = f.rename(read_asciiz(r.ds, r.dx), read_asciiz(r.es, r.di));
            break;
        default:
            return Finish(r, kInvalidFunction);
    }
    if (result.error == 0) r.ax = static_cast<uint16_t>(result.value);
    Finish(r, result.error);
}

}  // namespace voxar::pc

#include "pc/dos.h"

#include "pc/pc.h"
#include "pc/unwind.h"

namespace voxar::pc {

namespace {
constexpr uint16_t kInvalidFunction = 0x01;
constexpr uint16_t kInvalidHandle = 0x06;
constexpr uint16_t kPspEnvironmentField = 0x2C;
}  // namespace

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
            r.set_al(2);  // C:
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
            if (r.bx != 1 && r.bx != 2) {
                r.ax = kInvalidHandle;
                r.set_carry(true);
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
        default:
            // Functions this DOS does not offer fail the way DOS fails an unknown function.
            r.ax = kInvalidFunction;
            r.set_carry(true);
            break;
    }
}

}  // namespace voxar::pc

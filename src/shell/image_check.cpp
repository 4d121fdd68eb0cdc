/*
 * Reads the program's own file through DOS calls, computes a CRC-32 over the part from
 * kPictureOffset on and compares it with the expected checksum. A file that cannot be opened or
 * read, or does not match, goes to Refuse, which ends the program. The back buffer serves as the
 * read buffer, so its segment must be set up before the check and its contents are overwritten.
 */
#include "shell/image_check.h"

#include <zlib.h>

#include <string>

#include "machine/dos_text.h"
#include "machine/interrupt_call.h"
#include "pc/dos_functions.h"
#include "ui/program_image/program_image.h"
#include "ui/program_path.h"

namespace voxar::shell {

namespace {

constexpr uint16_t kChunk = 0x8000;
constexpr uint16_t kMessageOffset = 0x0400;  // in the program data segment, past the toolkit's

using pc::DosAx;
using pc::DosFunction;
constexpr uint16_t kStandardError = 2;

machine::RegisterBlock Dos(pc::Machine& pc, machine::RegisterBlock r) {
    r.NumberOrFlags = pc::kDosInterrupt;
    machine::CallInterrupt(pc, r);
    return r;
}

// DOS takes the text from DS:DX, so it is first copied into the machine's memory; CX gives the
// length, so no end mark is needed. Callers have no error path after this call and depend on its
// not returning.
[[noreturn]] void Refuse(pc::Machine& pc, const std::string& path) {
    std::string text = "VOXAR: " + path + " IS MISSING OR DAMAGED. REINSTALL THE PROGRAM.\r\n";
    for (size_t i = 0; i < text.size(); ++i)
        pc.memory().write8(state::segments::kProgramData, static_cast<uint16_t>(kMessageOffset + i),
                           static_cast<uint8_t>(text[i]));
    machine::RegisterBlock r;
    r.AX = DosAx(DosFunction::kWrite), r.BX = kStandardError;
    r.CX = static_cast<uint16_t>(text.size());
    r.DS = state::segments::kProgramData, r.DX = kMessageOffset;
    Dos(pc, r);
    machine::EndProgram(pc, 1);
}

}  // namespace

void CheckProgramImage(pc::Machine& pc, const state::AppState& state) {
    std::string path = ui::ProgramPath(pc);
    // Runs one step past the last character to write the zero that ends a path for DOS.
    for (size_t i = 0; i <= path.size(); ++i)
        pc.memory().write8(state::segments::kProgramData, static_cast<uint16_t>(kMessageOffset + i),
                           i < path.size() ? static_cast<uint8_t>(path[i]) : 0);
    machine::RegisterBlock r;
    r.AX = DosAx(DosFunction::kOpen, pc::kOpenRead);
    r.DS = state::segments::kProgramData, r.DX = kMessageOffset;
    machine::RegisterBlock open = Dos(pc, r);
    if (open.Carry()) Refuse(pc, path);
    uint16_t handle = open.AX;

    // Read the file through the scratch buffer and check everything after the stub.
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t at = 0;
    for (;;) {
        r = {};
        r.AX = DosAx(DosFunction::kRead), r.BX = handle, r.CX = kChunk;
        r.DS = state.BackBufferSegment, r.DX = 0;
        machine::RegisterBlock got = Dos(pc, r);
        if (got.Carry()) Refuse(pc, path);
        if (got.AX == 0) break;
        auto bytes = pc.memory().view(pc::Memory::linear(state.BackBufferSegment, 0), got.AX);
        // Bytes before the pictures stay out of the checksum. If kPictureOffset were 40000, a
        // first chunk of 32768 bytes would be skipped whole, and the second would skip 7232.
        uint64_t skip =
            at < ui::kPictureOffset ? std::min<uint64_t>(ui::kPictureOffset - at, got.AX) : 0;
        crc = crc32(crc, bytes.data() + skip, static_cast<uInt>(bytes.size() - skip));
        at += got.AX;
    }
    r = {};
    r.AX = DosAx(DosFunction::kClose), r.BX = handle;
    Dos(pc, r);
    // A file that ends before the first picture byte is refused by its length alone.
    if (at <= ui::kPictureOffset || static_cast<uint32_t>(crc) != ui::ProgramImageChecksum())
        Refuse(pc, path);
}

}  // namespace voxar::shell

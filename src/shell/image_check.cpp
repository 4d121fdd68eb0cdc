#include "shell/image_check.h"

#include <zlib.h>

#include <string>

#include "pc/unwind.h"
#include "ui/program_image/program_image.h"
#include "ui/program_path.h"

namespace voxar::shell {

namespace {

constexpr uint16_t kChunk = 0x8000;
constexpr uint16_t kMessageOffset = 0x0400;  // in the program data segment, past the toolkit's

pc::Registers Dos(pc::Machine& pc, pc::Registers r) {
    pc.cpu().interrupt(0x21, r);
    return r;
}

[[noreturn]] void Refuse(pc::Machine& pc, const std::string& path) {
    std::string text = "VOXAR: " + path + " IS MISSING OR DAMAGED. REINSTALL THE PROGRAM.\r\n";
    for (size_t i = 0; i < text.size(); ++i)
        pc.memory().write8(state::segments::kProgramData, static_cast<uint16_t>(kMessageOffset + i),
                           static_cast<uint8_t>(text[i]));
    pc::Registers r;
    r.ax = 0x4000, r.bx = 2, r.cx = static_cast<uint16_t>(text.size());
    r.ds = state::segments::kProgramData, r.dx = kMessageOffset;
    Dos(pc, r);
    r = {};
    r.ax = 0x4C01;
    Dos(pc, r);
    throw pc::ProgramExited{1};  // not reached: DOS ends the program
}

}  // namespace

void CheckProgramImage(pc::Machine& pc, const state::AppState& state) {
    std::string path = ui::ProgramPath(pc);
    for (size_t i = 0; i <= path.size(); ++i)
        pc.memory().write8(state::segments::kProgramData, static_cast<uint16_t>(kMessageOffset + i),
                           i < path.size() ? static_cast<uint8_t>(path[i]) : 0);
    pc::Registers r;
    r.ax = 0x3D00, r.ds = state::segments::kProgramData, r.dx = kMessageOffset;
    pc::Registers open = Dos(pc, r);
    if (open.carry()) Refuse(pc, path);
    uint16_t handle = open.ax;

    // Read the file through the scratch buffer and check everything after the stub.
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t at = 0;
    for (;;) {
        r = {};
        r.ax = 0x3F00, r.bx = handle, r.cx = kChunk, r.ds = state.BackBufferSegment, r.dx = 0;
        pc::Registers got = Dos(pc, r);
        if (got.carry()) Refuse(pc, path);
        if (got.ax == 0) break;
        auto bytes = pc.memory().view(pc::Memory::linear(state.BackBufferSegment, 0), got.ax);
        uint64_t skip =
            at < ui::kPictureOffset ? std::min<uint64_t>(ui::kPictureOffset - at, got.ax) : 0;
        crc = crc32(crc, bytes.data() + skip, static_cast<uInt>(bytes.size() - skip));
        at += got.ax;
    }
    r = {};
    r.ax = 0x3E00, r.bx = handle;
    Dos(pc, r);
    if (at <= ui::kPictureOffset || static_cast<uint32_t>(crc) != ui::ProgramImageChecksum())
        Refuse(pc, path);
}

}  // namespace voxar::shell

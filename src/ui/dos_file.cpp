#include "ui/dos_file.h"

#include <algorithm>

#include "machine/far_memory.h"
#include "machine/interrupt_call.h"
#include "pc/dos_functions.h"
#include "ui/work_buffers.h"

namespace voxar::ui {

namespace {

using pc::DosAx;
using pc::DosFunction;
constexpr uint16_t kOpenReadWriteDenyNone = DosAx(DosFunction::kOpen, pc::kOpenReadWriteDenyNone);
constexpr uint16_t kOpenForReading = DosAx(DosFunction::kOpen, pc::kOpenRead);
constexpr uint16_t kCreateNormal = DosAx(DosFunction::kCreate);
constexpr uint16_t kClose = DosAx(DosFunction::kClose);
constexpr uint16_t kRead = DosAx(DosFunction::kRead);
constexpr uint16_t kWrite = DosAx(DosFunction::kWrite);
constexpr uint16_t kSeekFromStart = DosAx(DosFunction::kSeek, 0);
constexpr uint16_t kFileNotFound = 2;

machine::RegisterBlock Dos(pc::Machine& pc, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t ds,
                           uint16_t dx) {
    machine::RegisterBlock r;
    r.AX = ax;
    r.BX = bx;
    r.CX = cx;
    r.DX = dx;
    r.DS = ds;
    r.NumberOrFlags = pc::kDosInterrupt;
    machine::CallInterrupt(pc, r);
    return r;
}

void RaiseFileError(state::AppState& state) {
    if (state.ReportError) state.ReportError(state::kDosFileError);
}

// DOS takes a name zero-terminated from conventional memory.
void StageName(pc::Machine& pc, std::string_view name) {
    const size_t length = std::min<size_t>(name.size(), work::kFileNameMaxLength);
    for (size_t i = 0; i < length; ++i)
        machine::FarWriteByte(pc, work::kSegment, static_cast<uint16_t>(work::kFileNameBuffer + i),
                              static_cast<uint8_t>(name[i]));
    machine::FarWriteByte(pc, work::kSegment, static_cast<uint16_t>(work::kFileNameBuffer + length),
                          0);
}

// One call with the staged name; the handle, or -1 with error 53.
void OpenStaged(pc::Machine& pc, state::AppState& state, uint16_t ax, uint16_t& handle) {
    const machine::RegisterBlock r = Dos(pc, ax, 0, 0, work::kSegment, work::kFileNameBuffer);
    if (!r.Carry()) {
        handle = r.AX;
        return;
    }
    RaiseFileError(state);
    handle = kNoFileHandle;
}

}  // namespace

void FileOpen(pc::Machine& pc, state::AppState& state, std::string_view name, uint16_t& handle) {
    StageName(pc, name);

    machine::RegisterBlock r =
        Dos(pc, kOpenReadWriteDenyNone, 0, 0, work::kSegment, work::kFileNameBuffer);
    if (!r.Carry()) {
        handle = r.AX;
        return;
    }
    if (r.AX == kFileNotFound) return OpenStaged(pc, state, kCreateNormal, handle);
    RaiseFileError(state);
    handle = kNoFileHandle;
}

void FileOpenForReading(pc::Machine& pc, state::AppState& state, std::string_view name,
                        uint16_t& handle) {
    StageName(pc, name);
    OpenStaged(pc, state, kOpenForReading, handle);
}

void FileCreate(pc::Machine& pc, state::AppState& state, std::string_view name, uint16_t& handle) {
    StageName(pc, name);
    OpenStaged(pc, state, kCreateNormal, handle);
}

void FileClose(pc::Machine& pc, state::AppState& state, uint16_t& handle) {
    if (!Dos(pc, kClose, handle, 0, 0, 0).Carry()) return;
    RaiseFileError(state);
    handle = kNoFileHandle;
}

void FileRead(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t segment,
              uint16_t offset, uint16_t& count) {
    if (!Dos(pc, kRead, handle, count, segment, offset).Carry()) return;
    RaiseFileError(state);
    count = 0;
}

void FileReadCounted(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t segment,
                     uint16_t offset, uint16_t& count, uint16_t& got) {
    const machine::RegisterBlock r = Dos(pc, kRead, handle, count, segment, offset);
    if (!r.Carry()) {
        got = r.AX;
        return;
    }
    RaiseFileError(state);
    count = 0;
    got = 0;
}

void FileWrite(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t segment,
               uint16_t offset, uint16_t& count) {
    const machine::RegisterBlock r = Dos(pc, kWrite, handle, count, segment, offset);
    if (!r.Carry()) {
        count = r.AX;
        return;
    }
    RaiseFileError(state);
    count = 0;
}

void FileSeek(pc::Machine& pc, state::AppState& state, uint16_t handle, uint32_t& position) {
    // CX:DX = the position, high word in CX.
    const machine::RegisterBlock r =
        Dos(pc, kSeekFromStart, handle, static_cast<uint16_t>(position >> 16), 0,
            static_cast<uint16_t>(position));
    if (!r.Carry()) return;
    RaiseFileError(state);
    position = 0;
}

}  // namespace voxar::ui

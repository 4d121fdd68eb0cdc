/*
 * Wraps the DOS handle calls so that a failure is reported and then shows in the caller's own
 * variable. A name is first staged in the work segment, DOS answers an open with a handle in AX,
 * and that handle goes into the later read, write, seek and close calls. Count and position are
 * passed by reference and carry the request in and the outcome out, so a caller that repeats a
 * call must set them again after a failure.
 */
#include "ui/dos_file.h"

#include "pc/dos_functions.h"
#include "ui/dos_call.h"
#include "ui/work_buffers.h"

namespace voxar::ui {

namespace {

using pc::DosAx;
using pc::DosFunction;
// AX of an open: the function in AH, the access and sharing mode in AL.
constexpr uint16_t kOpenReadWriteDenyNone = DosAx(DosFunction::kOpen, pc::kOpenReadWriteDenyNone);
constexpr uint16_t kOpenForReading = DosAx(DosFunction::kOpen, pc::kOpenRead);
constexpr uint16_t kCreateNormal = DosAx(DosFunction::kCreate);
constexpr uint16_t kClose = DosAx(DosFunction::kClose);
constexpr uint16_t kRead = DosAx(DosFunction::kRead);
constexpr uint16_t kWrite = DosAx(DosFunction::kWrite);
constexpr uint16_t kSeekFromStart = DosAx(DosFunction::kSeek, 0);
constexpr uint16_t kFileNotFound = 2;

// ReportError may be unset; the failure then shows only in the value the routine leaves behind.
void RaiseFileError(state::AppState& state) {
    if (state.ReportError) state.ReportError(state::kDosFileError);
}

// One open or create of a staged path; the handle, or -1 with error 53.
void OpenStaged(pc::Machine& pc, state::AppState& state, uint16_t ax, uint16_t path,
                uint16_t& handle) {
    // CX is 0, the normal attribute for a create; an open has no use for it.
    const machine::RegisterBlock r = CallDos(pc, ax, 0, 0, work::kSegment, path);
    if (!r.Carry()) {
        handle = r.AX;
        return;
    }
    RaiseFileError(state);
    handle = kNoFileHandle;
}

}  // namespace

void FileOpen(pc::Machine& pc, state::AppState& state, std::string_view name, uint16_t& handle) {
    // DOS takes the name zero-terminated from conventional memory.
    const uint16_t path = StageDosPath(pc, name);
    const machine::RegisterBlock r =
        CallDos(pc, kOpenReadWriteDenyNone, 0, 0, work::kSegment, path);
    if (!r.Carry()) {
        handle = r.AX;
        return;
    }
    // Only code 2 may lead to a create, because a create empties a file that exists: one that DOS
    // refused for another reason, such as denied access, keeps its contents. The path is still
    // staged from the open above.
    if (r.AX == kFileNotFound) return OpenStaged(pc, state, kCreateNormal, path, handle);
    RaiseFileError(state);
    handle = kNoFileHandle;
}

void FileOpenForReading(pc::Machine& pc, state::AppState& state, std::string_view name,
                        uint16_t& handle) {
    OpenStaged(pc, state, kOpenForReading, StageDosPath(pc, name), handle);
}

void FileCreate(pc::Machine& pc, state::AppState& state, std::string_view name, uint16_t& handle) {
    OpenStaged(pc, state, kCreateNormal, StageDosPath(pc, name), handle);
}

void FileClose(pc::Machine& pc, state::AppState& state, uint16_t& handle) {
    // After a successful close handle keeps its old number, so it does not tell whether a file is
    // open.
    if (!CallDos(pc, kClose, handle, 0, 0, 0).Carry()) return;
    RaiseFileError(state);
    handle = kNoFileHandle;
}

void FileRead(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t segment,
              uint16_t offset, uint16_t& count) {
    if (!CallDos(pc, kRead, handle, count, segment, offset).Carry()) return;
    RaiseFileError(state);
    count = 0;
}

void FileReadCounted(pc::Machine& pc, state::AppState& state, uint16_t handle, uint16_t segment,
                     uint16_t offset, uint16_t& count, uint16_t& got) {
    const machine::RegisterBlock r = CallDos(pc, kRead, handle, count, segment, offset);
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
    const machine::RegisterBlock r = CallDos(pc, kWrite, handle, count, segment, offset);
    if (!r.Carry()) {
        count = r.AX;
        return;
    }
    RaiseFileError(state);
    count = 0;
}

// Position 0x00012345 goes out as CX = 0001h and DX = 2345h.
void FileSeek(pc::Machine& pc, state::AppState& state, uint16_t handle, uint32_t& position) {
    // CX:DX = the position, high word in CX.
    const machine::RegisterBlock r =
        CallDos(pc, kSeekFromStart, handle, static_cast<uint16_t>(position >> 16), 0,
                static_cast<uint16_t>(position));
    if (!r.Carry()) return;
    RaiseFileError(state);
    position = 0;
}

}  // namespace voxar::ui

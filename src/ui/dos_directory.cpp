/*
 * Changes the current DOS directory and drive. A directory change counts as done when carry is
 * clear, a drive change only when the drive read back afterwards is the one asked for.
 */
#include "ui/dos_directory.h"

#include "pc/dos_functions.h"
#include "ui/dos_call.h"
#include "ui/work_buffers.h"

namespace voxar::ui {

using pc::DosAx;
using pc::DosFunction;

bool ChangeDirectory(pc::Machine& pc, std::string_view path) {
    const uint16_t staged = StageDosPath(pc, path);
    return !CallDos(pc, DosAx(DosFunction::kChangeDirectory), 0, 0, work::kSegment, staged).Carry();
}

bool SelectDrive(pc::Machine& pc, uint8_t drive) {
    CallDos(pc, DosAx(DosFunction::kSelectDrive), 0, 0, 0, drive);
    return CallDos(pc, DosAx(DosFunction::kCurrentDrive)).AL() == drive;
}

}  // namespace voxar::ui

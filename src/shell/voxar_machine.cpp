/*
 * Completes a given PC configuration with the built-in program image, its file name and a DOS path
 * such as "D:\VOXAR2_4.EXE" for drive letter D.
 */
#include "shell/voxar_machine.h"

#include <string>

#include "shell/voxar_program.h"
#include "ui/program_image/program_image.h"

namespace voxar::shell {

pc::PcConfig VoxarMachineConfig(pc::PcConfig base) {
    auto image = ui::ProgramImage();
    base.program_image.assign(image.begin(), image.end());
    base.program_image_name = kProgramImageName;
    base.program_path = std::string(1, base.program_image_drive) + ":\\" + kProgramImageName;
    return base;
}

}  // namespace voxar::shell

#pragma once
// The monkey's disk: a scratch folder that the emulated machine sees as the whole of drive C:, so
// that no load or save, wherever the file selector wanders, reaches a host file outside it. It
// holds a copy of the demo folder as C:\DEMO (the current directory), a folder inside it, a small
// module and a file that only claims to be one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "pc/pc.h"

namespace voxar::monkey {

// Makes `root` (removed first if it is there) with the demo folder's files copied in, and the
// ".mod" files of `mods` when it is given.
void MakeSandbox(const std::filesystem::path& root, const std::filesystem::path& demo,
                 const std::filesystem::path& mods = {});

// The machine options a run may vary, as voxar's command line names them.
struct MachineOptions {
    uint32_t xms_kb = 16384;  // --xms-kb
    bool mouse = true;        // false: --no-mouse
    bool operator==(const MachineOptions&) const = default;
};

// The tracker's machine over the sandbox: C: is `root`, the current directory C:\DEMO.
pc::PcConfig SandboxMachineConfig(const std::filesystem::path& root, const MachineOptions& options);

// The first line of a monkey script names the machine options (a comment to the script); a
// script without that line ran on the default machine.
std::string MachineLine(const MachineOptions& options);
MachineOptions MachineOfScript(std::string_view script);

}  // namespace voxar::monkey

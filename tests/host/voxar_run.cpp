/*
 * Runs voxar through one shell command inside the scratch folder and collects its exit status and
 * redirected output.
 */
#include "voxar_run.h"

#include <sys/wait.h>

#include <cstdlib>

namespace voxar::host::testing {

Outcome RunVoxar(const ScratchFolder& folder, const std::string& arguments,
                 const std::string& shell_setup, const std::string& wrapper) {
    // exec puts voxar or the wrapper in the shell's place, so a fatal signal shows in raw and
    // becomes -1.
    std::string command = "cd '" + folder.path().string() + "' && " +
                          (shell_setup.empty() ? "" : shell_setup + "; ") + "exec " + wrapper +
                          " '" VOXAR_BINARY "' " + arguments + " >stdout.txt 2>stderr.txt";
    int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadFile(folder.file("stdout.txt")).value_or("");
    o.err = ReadFile(folder.file("stderr.txt")).value_or("");
    return o;
}

}  // namespace voxar::host::testing

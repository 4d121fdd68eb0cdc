#pragma once
// The two ways the emulated machine stops running the program. Only the host catches them; the
// program is exception-neutral. They deliberately do not derive from std::exception so that no
// general handler inside the program can swallow them.

namespace voxar::pc {

// The frontend stopped the machine: end of script, window closed, quit requested.
struct MachineStopped {};

// The program ended itself through DOS (function 4Ch) with this exit code.
struct ProgramExited {
    int exit_code = 0;
};

}  // namespace voxar::pc

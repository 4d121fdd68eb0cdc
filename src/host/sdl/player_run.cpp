/*
 * Runs a program under a PlayerFrontend, with keys from the terminal on standard input or, failing
 * that, from a small window.
 */
#include "host/sdl/player_run.h"

#include <unistd.h>

#include "host/sdl/key_window.h"
#include "host/sdl/player_frontend.h"
#include "host/terminal_keys.h"

namespace voxar::host::sdl {

std::optional<int> RunPlayer(pc::Pc& pc, const HostOptions& options, const Program& program,
                             const std::string& program_name, std::string& error) {
    if (std::unique_ptr<TerminalKeys> terminal = TerminalKeys::Open(STDIN_FILENO)) {
        // The lambda borrows the key source by reference, so the source is declared first and
        // outlives the frontend.
        PlayerFrontend frontend(
            pc, [&] { return terminal->take_keys(); }, options.audio_latency_ms, program_name);
        return RunProgram(pc, frontend, program);
    }
    std::unique_ptr<KeyWindow> window = KeyWindow::Open(program_name, error);
    if (!window) {
        // The window's own reason is kept inside the longer message.
        error = "no terminal on standard input and no display for a window (" + error + ")";
        return std::nullopt;
    }
    PlayerFrontend frontend(
        pc, [&] { return window->take_keys(); }, options.audio_latency_ms, program_name);
    return RunProgram(pc, frontend, program);
}

}  // namespace voxar::host::sdl

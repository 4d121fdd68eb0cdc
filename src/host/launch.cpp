/*
 * Runs a program on a newly built PC behind a headless, windowed or console frontend and hands
 * back its exit status. A headless run reads its script, checks the shot paths and opens the
 * captures before it builds the PC, so a failure there ends the run before the program starts. Any
 * other run offers its PC to the windowed frontend first and, if that returns nothing, goes on
 * with the same PC in the console.
 */
#include "host/launch.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/console_frontend.h"
#include "host/headless_frontend.h"
#include "host/script.h"
#include "host/shown_text.h"
#include "hostfs/same_file.h"

namespace voxar::host {

namespace {

// An empty file gives an empty string, not nothing: inserting no characters sets the fail bit of
// `text`, but only `in` is checked.
std::optional<std::string> ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// A shot must not replace the script or a capture: the message naming both, or nothing.
std::optional<std::string> ShotOverAnotherFile(const HostOptions& options,
                                               const std::vector<Command>& commands) {
    // The order decides which option is named when a shot matches more than one of these files.
    const std::pair<const char*, const std::string*> files[] = {
        {"--script", &options.script_path},
        {"--wav", &options.wav_path},
        {"--opl-log", &options.opl_log_path}};
    for (const Command& command : commands) {
        const auto* shot = std::get_if<TakeShot>(&command.action);
        if (shot == nullptr) continue;
        for (const auto& [option, path] : files) {
            // An option that was not given has an empty path and is skipped.
            if (!path->empty() && hostfs::ShareOneFile(shot->path, *path))
                return options.script_path + " line " + std::to_string(command.line) + ": shot '" +
                       ShownText(shot->path) + "' is the same file as " + option + " '" + *path +
                       "'";
        }
    }
    return std::nullopt;
}

int RunHeadless(const HostOptions& options, const pc::PcConfig& config, const Program& program,
                const std::string& name) {
    // Returns the failure status, so that a caller can print and leave in one statement.
    auto complain = [&](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
        return kHostFailureStatus;
    };
    std::optional<std::string> text = ReadTextFile(options.script_path);
    if (!text) return complain("cannot read the script " + options.script_path);
    ParsedScript script = ParseScript(*text);
    if (script.error) {
        return complain(options.script_path + " line " + std::to_string(script.error->line) + ": " +
                        script.error->message);
    }

    if (auto problem = ShotOverAnotherFile(options, script.commands)) return complain(*problem);

    HeadlessCaptures captures;
    std::string error;
    if (!options.wav_path.empty()) {
        captures.audio = AudioCapture::Create(options.wav_path, error);
        if (!captures.audio) return complain(error);
    }
    if (!options.opl_log_path.empty()) {
        captures.opl_log = OplLog::Create(options.opl_log_path, error);
        if (!captures.opl_log) return complain(error);
    }

    // The PC is declared before the frontend that refers to it, so it is destroyed after it. The
    // commands and captures are moved away here and must not be used below.
    pc::Pc pc(config);
    HeadlessFrontend frontend(pc, std::move(script.commands), std::move(captures),
                              {stdout, stderr, name});
    return RunProgram(pc, frontend, program);
}

}  // namespace

int Launch(const HostOptions& options, const pc::PcConfig& config, const Program& program,
           const std::string& program_name, const WindowedRun& windowed) {
    if (options.headless) return RunHeadless(options, config, program, program_name);
    pc::Pc pc(config);
    std::string no_window = "this build has no desktop frontend";
    if (windowed) {
        // The test is whether a status came back, not its value: a status of 0 also ends the run
        // here.
        if (std::optional<int> status = windowed(pc, options, program, program_name, no_window))
            return *status;
    }
    // The program's text-mode start still runs; the picture would have nowhere to go.
    ConsoleFrontend frontend(pc, program_name, no_window);
    return RunProgram(pc, frontend, program);
}

}  // namespace voxar::host

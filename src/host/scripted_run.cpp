/*
 * Parses the whole script first and builds a frontend only when it has no error.
 */
#include "host/scripted_run.h"

namespace voxar::host {

ScriptedRun RunScripted(pc::Pc& pc, std::string_view script, const Program& program,
                        HeadlessCaptures captures, HeadlessOutput output) {
    ParsedScript parsed = ParseScript(script);
    if (parsed.error) return {kHostFailureStatus, parsed.error};
    // The commands and captures are moved into the frontend, which lives for this one run.
    HeadlessFrontend frontend(pc, std::move(parsed.commands), std::move(captures),
                              std::move(output));
    return {RunProgram(pc, frontend, program), std::nullopt};
}

}  // namespace voxar::host

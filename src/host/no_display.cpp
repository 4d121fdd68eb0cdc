/*
 * Builds the line, newline included, that names the program, the reason and the headless way to
 * run.
 */
#include "host/no_display.h"

namespace voxar::host {

std::string NoDisplayMessage(const std::string& program_name, const std::string& reason) {
    return program_name + ": no window to show the program in and take its keys (" + reason +
           "): run it on a display, or without one with --headless --script FILE\n";
}

}  // namespace voxar::host

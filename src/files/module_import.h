#pragma once
// The import of a 31-instrument Amiga module (MOD) as a song: title, instrument names, order list
// and patterns, the cells converted (module_cells.h). Sample data is not read. The module is read
// a byte at a time through DOS, and the STATUS line shows which pattern is being converted.
//
// Nothing is written to the song before the signature has given a track count (1..32): a file
// that is no module, or one that cannot be opened, changes nothing. A module that ends early
// imports zeros where it has no bytes, and says so.
#include <string_view>

#include "pc/machine.h"
#include "state/app_state.h"

namespace voxar::files {

enum class ModuleImport {
    kImported,    // OutputDevice is AdLib now
    kNotOpened,   // the error report has put its text in StatusMessage
    kNotAModule,  // StatusMessage has the complaint; the caller shows the module dialog
};

// For use while no song is present (the song areas hold zeros).
ModuleImport ImportModule(pc::Machine& pc, state::AppState& state, std::string_view name);

}  // namespace voxar::files

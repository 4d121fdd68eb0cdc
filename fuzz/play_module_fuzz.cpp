// ImportModule over any bytes, then the engine playing what it imported for 10 000 ticks.
#include "files/module_import.h"
#include "fuzz_machine.h"
#include "play_ticks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.record_sound_only();
    machine.write("FUZZ.MOD", data, size);
    voxar::state::AppState& state = machine.fresh_state();
    if (voxar::files::ImportModule(machine.pc(), state, "FUZZ.MOD") ==
        voxar::files::ModuleImport::kImported)
        voxar::fuzz::PlayTicks(machine.pc(), state);
    return 0;
}

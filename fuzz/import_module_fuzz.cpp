// ImportModule over any bytes into an empty song.
#include "files/module_import.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.write("FUZZ.MOD", data, size);
    voxar::files::ImportModule(machine.pc(), machine.fresh_state(), "FUZZ.MOD");
    return 0;
}

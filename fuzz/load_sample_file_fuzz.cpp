// LoadSampleFile over any bytes onto instrument 5 of a song of 8 tracks.
#include "files/sample_file.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.write("FUZZ.SPL", data, size);
    voxar::state::AppState& state = machine.fresh_state();
    machine.open_song(8, 4);
    state.CurrentInstrument = 5;
    voxar::files::LoadSampleFile(machine.pc(), state, "FUZZ.SPL");
    return 0;
}

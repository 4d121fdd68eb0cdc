// LoadSongInstruments over any bytes into a song of 8 tracks and 4 patterns.
#include "files/song_file.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.write("FUZZ.VXR", data, size);
    voxar::state::AppState& state = machine.fresh_state();
    machine.open_song(8, 4);
    voxar::files::LoadSongInstruments(machine.pc(), state, "FUZZ.VXR");
    return 0;
}

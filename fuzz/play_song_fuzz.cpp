// LoadSong over any bytes, then the engine playing what it loaded for 10 000 ticks.
#include "files/song_file.h"
#include "fuzz_machine.h"
#include "play_ticks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.record_sound_only();
    machine.write("FUZZ.VXR", data, size);
    voxar::state::AppState& state = machine.fresh_state();
    voxar::files::LoadSong(machine.pc(), state, "FUZZ.VXR");
    voxar::fuzz::PlayTicks(machine.pc(), state);
    return 0;
}

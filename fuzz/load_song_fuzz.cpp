// LoadSong over any bytes, either header kind, into an empty song.
#include "files/song_file.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.write("FUZZ.VXR", data, size);
    voxar::files::LoadSong(machine.pc(), machine.fresh_state(), "FUZZ.VXR");
    return 0;
}

// LoadTrackFile over any bytes onto track 7 of pattern 3, the last of a song of 8 tracks and 4
// patterns: the cells end where the pattern area does.
#include "files/track_file.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.write("FUZZ.TRK", data, size);
    voxar::state::AppState& state = machine.fresh_state();
    machine.open_song(8, 4);
    state.TrackClipboard = 3 * 256 + 7;
    voxar::files::LoadTrackFile(machine.pc(), state, "FUZZ.TRK");
    return 0;
}

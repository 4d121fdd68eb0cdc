// The picture decoder over any bytes: the input is the program's executable with the two
// run-coded pictures at its start (offset 0), decoded as the start-up decodes them.
#include "fuzz_machine.h"
#include "ui/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voxar::fuzz::FuzzMachine& machine = voxar::fuzz::Machine();
    machine.write(voxar::ui::kPictureFileName, data, size);
    voxar::ui::LoadPictures(machine.pc(), machine.fresh_state(), 0);
    return 0;
}

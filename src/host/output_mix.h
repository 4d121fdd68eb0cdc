#pragma once
// How the host hears the machine: the OPL2 and the speaker summed into one -1..1 signal, the
// same for the WAV capture and the desktop's audio device.
#include <vector>

#include "pc/sound.h"

namespace voxar::host {

// Half scale for the sum leaves room for nine loud FM channels plus the speaker; what still
// exceeds three quarters of full scale is bent softly (a tanh knee) rather than clipped.
std::vector<float> MixForOutput(const pc::ChipSamples& samples);

}  // namespace voxar::host

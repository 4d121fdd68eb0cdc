/*
 * Runs libsoxr in a loop, growing the output by one block per call and trimming it to what came
 * back.
 */
#include "host/soxr_drain.h"

#include <soxr.h>

namespace voxar::host {

size_t SoxrProcessAll(soxr* resampler, const float* input, size_t count, size_t room,
                      std::vector<float>& out) {
    size_t appended = 0;
    for (;;) {
        const size_t start = out.size();
        out.resize(start + room);
        size_t used = 0, made = 0;
        soxr_process(resampler, input, count, &used, out.data() + start, room, &made);
        out.resize(start + made);
        appended += made;
        if (input != nullptr) {
            input += used;
            count -= used;
            // A full block may leave more inside: with `room` 4 and 4 made, it calls again though
            // the input is used up.
            if (count == 0 && made < room) return appended;
        } else if (made == 0) {
            return appended;
        }
    }
}

}  // namespace voxar::host

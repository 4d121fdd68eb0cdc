// Compiled against the baseline commit's src/chips, with `voxar` defined to another name.
#include "baseline_replay.h"

#include <algorithm>

#include "chips/opl2.h"

namespace opl2_baseline {

// Makes one pass over the log, generating up to each write's sample before applying it, so writes
// must come in sample order: done never moves back.
std::vector<int16_t> render(std::span<const Write> writes, uint64_t count, uint64_t longest_call) {
    voxar::chips::Opl2 chip;
    std::vector<int16_t> out(count);
    uint64_t done = 0;
    const auto run_to = [&](uint64_t until) {
        while (done < until) {
            // longest_call must be at least 1 or done would never advance; 1000 samples with a
            // limit of 710 become calls of 710 and 290.
            const uint64_t n = std::min(until - done, longest_call);
            chip.generate(std::span(out).subspan(done, n));
            done += n;
        }
    };
    for (const Write& w : writes) {
        // The clamp keeps a write stamped past count from running beyond the end of out.
        run_to(std::min(w.sample, count));
        chip.write(w.reg, w.value);
    }
    run_to(count);
    return out;
}

}  // namespace opl2_baseline

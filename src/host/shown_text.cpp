/*
 * Makes text printable on one line, escaping other bytes as hex and shortening long results to end
 * in dots.
 */
#include "host/shown_text.h"

#include <cstdio>

namespace voxar::host {

std::string ShownText(std::string_view text) {
    constexpr std::string_view kCut = "...";
    std::string shown;
    size_t fits_with_cut = 0;  // how much of `shown` stays when the rest must be cut
    for (char byte : text) {
        auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c <= 0x7E) {
            shown += byte;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
        // Advances by whole characters or escapes, so a cut never splits an escape and the dots
        // still fit within the limit.
        if (shown.size() <= kShownTextLimit - kCut.size()) fits_with_cut = shown.size();
        if (shown.size() > kShownTextLimit) {
            shown.resize(fits_with_cut);
            return shown + std::string(kCut);
        }
    }
    return shown;
}

}  // namespace voxar::host

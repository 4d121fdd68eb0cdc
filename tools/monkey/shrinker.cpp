/*
 * Cuts a failing script down by trying ever smaller removals and keeping those after which it
 * still fails. The text is split into parts that join back to exactly the same text, first whole
 * events and then single lines, and the same reduction runs over both.
 */
#include "monkey/shrinker.h"

#include <algorithm>
#include <cctype>

namespace voxar::monkey {

namespace {

// The cast matters because isdigit is undefined for negative char values.
bool IsEventHeader(const std::string& line) {
    return line.size() > 2 && line[0] == '#' && line[1] == ' ' &&
           std::isdigit(static_cast<unsigned char>(line[2]));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // Each line keeps its newline; substr clamps the length when the last line has none.
        lines.push_back(text.substr(at, end - at + 1));
        at = end + 1;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += p;
    return out;
}

// Removes runs of `parts` (complements of a partition into n pieces) while the rest still fails.
std::vector<std::string> Reduce(std::vector<std::string> parts,
                                const std::function<bool(const std::string&)>& fails) {
    // Expects that the full list fails, and does not test it. With 8 parts the runs are 4 long,
    // then 2, then 1. At least one part always remains.
    size_t n = 2;
    while (parts.size() >= 2) {
        // Rounded up: 5 parts with n = 2 give a run of 3 and a last one of 2, hence the clamp
        // below.
        const size_t run = (parts.size() + n - 1) / n;
        bool removed = false;
        for (size_t start = 0; start < parts.size(); start += run) {
            std::vector<std::string> candidate(parts.begin(),
                                               parts.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(),
                             parts.begin() + static_cast<long>(std::min(start + run, parts.size())),
                             parts.end());
            if (fails(Join(candidate))) {
                parts = std::move(candidate);
                // One piece fewer keeps the run length about the same: 8 parts at n = 4 become 6
                // at n = 3, still runs of 2.
                n = std::max<size_t>(n - 1, 2);
                removed = true;
                break;
            }
        }
        if (!removed) {
            // Here the runs were single parts and none could go.
            if (n >= parts.size()) break;
            n = std::min(parts.size(), 2 * n);
        }
    }
    return parts;
}

}  // namespace

std::vector<std::string> SplitEvents(const std::string& script) {
    std::vector<std::string> events;
    for (const std::string& line : Lines(script)) {
        // Lines before the first header form a group of their own.
        if (events.empty() || IsEventHeader(line))
            events.push_back(line);
        else
            events.back() += line;
    }
    return events;
}

std::string Shrink(const std::string& script,
                   const std::function<bool(const std::string&)>& fails) {
    std::vector<std::string> events = Reduce(SplitEvents(script), fails);
    std::vector<std::string> lines = Lines(Join(events));
    // The event headers are only comments: dropped with the rest where they do not matter.
    return Join(Reduce(std::move(lines), fails));
}

}  // namespace voxar::monkey

#pragma once
// Shrinks a failing monkey script: drops runs of events (the groups that start at the monkey's
// "# N screen" lines), halving the runs when none can go, then single lines, as long as the
// script still fails the same way.
#include <functional>
#include <string>
#include <vector>

namespace voxar::monkey {

// The script's events: each a header line and the lines after it up to the next header.
std::vector<std::string> SplitEvents(const std::string& script);

// `fails` runs a candidate script and tells whether it fails as the original did.
std::string Shrink(const std::string& script, const std::function<bool(const std::string&)>& fails);

}  // namespace voxar::monkey

/*
 * Collects the register writes that the sound side reports as text lines and passes them in blocks
 * to a file replacement. The calls go Create, attach, finish; the last removes the observer before
 * it adds the end line and commits.
 */
#include "host/opl_log.h"

#include <cinttypes>
#include <cstdio>

namespace voxar::host {

namespace {
// Lines are collected and written in blocks of about this many bytes.
constexpr size_t kBlockBytes = 64 * 1024;
}  // namespace

std::optional<OplLog> OplLog::Create(const std::string& path, std::string& error) {
    std::optional<hostfs::Replacement> file = hostfs::Replacement::Begin(path, error);
    if (!file) return std::nullopt;
    return OplLog(std::move(*file));
}

void OplLog::attach(pc::Sound& sound) {
    sound.set_opl_write_observer(
        [this](pc::Tick tick, uint8_t reg, uint8_t value) { record(tick, reg, value); });
}

void OplLog::flush() {
    if (!failed())
        file_.append({reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size()});
    // Cleared even after a failure, so lines that can no longer be written do not pile up.
    pending_.clear();
}

void OplLog::record(pc::Tick tick, uint8_t reg, uint8_t value) {
    // The longest line is 20 digits, two spaces, four hex digits and a newline: 27 characters.
    char line[40];
    int length = std::snprintf(line, sizeof line, "%" PRIu64 " %02X %02X\n", tick, reg, value);
    pending_.append(line, static_cast<size_t>(length));
    if (pending_.size() >= kBlockBytes) flush();
}

bool OplLog::finish(pc::Sound& sound, pc::Tick now, std::string& error) {
    sound.set_opl_write_observer(nullptr);
    pending_ += std::to_string(now) + " end\n";
    flush();
    return file_.commit(error);
}

}  // namespace voxar::host

#include "host/opl_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace voxar::host {

std::optional<OplLog> OplLog::Create(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return OplLog(file);
}

void OplLog::attach(pc::Sound& sound) {
    sound.set_opl_write_observer(
        [this](pc::Tick tick, uint8_t reg, uint8_t value) { record(tick, reg, value); });
}

void OplLog::record(pc::Tick tick, uint8_t reg, uint8_t value) {
    std::fprintf(file_.get(), "%" PRIu64 " %02X %02X\n", tick, reg, value);
}

bool OplLog::finish(pc::Sound& sound, pc::Tick now) {
    sound.set_opl_write_observer(nullptr);
    std::fprintf(file_.get(), "%" PRIu64 " end\n", now);
    bool ok = std::ferror(file_.get()) == 0;
    return std::fclose(file_.release()) == 0 && ok;
}

}  // namespace voxar::host

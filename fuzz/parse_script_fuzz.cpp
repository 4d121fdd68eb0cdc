// The headless script parser over any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    voxar::host::ParsedScript parsed = voxar::host::ParseScript(text);
    // Every command the parser gives back names a line of the text it came from.
    for (const voxar::host::Command& command : parsed.commands)
        if (command.line < 1) __builtin_trap();
    return 0;
}

#include "machine/string_moves.h"

#include <array>
#include <cstring>

#include "pc/error_sink.h"

namespace voxar::machine::detail {

bool CheckRange(pc::Memory& memory, uint64_t address, uint64_t bytes) {
    if (address + bytes <= memory.size()) return true;
    memory.faults().report(pc::MachineError::kMemoryOutOfRange);
    return false;
}

void MoveAscending(pc::Memory& memory, uint32_t source, uint32_t destination, uint64_t count,
                   unsigned width) {
    const uint64_t bytes = count * width;
    if (bytes == 0) return;
    if (!CheckRange(memory, source, bytes) || !CheckRange(memory, destination, bytes)) return;
    std::span<uint8_t> all = memory.view(0, memory.size());
    uint8_t* from = all.data() + source;
    uint8_t* to = all.data() + destination;
    if (destination <= source || destination >= source + bytes) {
        // No element is read after an earlier one overwrote it: the upward move equals memmove.
        std::memmove(to, from, bytes);
        return;
    }
    // The destination starts inside the source: every element is read after the writes below it,
    // so the pattern of the first (destination - source) bytes repeats.
    std::array<uint8_t, 4> element{};
    for (uint64_t i = 0; i < bytes; i += width) {
        std::memcpy(element.data(), from + i, width);
        std::memcpy(to + i, element.data(), width);
    }
}

void StoreAscending(pc::Memory& memory, uint32_t address, uint32_t value, uint64_t count,
                    unsigned width) {
    const uint64_t bytes = count * width;
    if (bytes == 0) return;
    if (!CheckRange(memory, address, bytes)) return;
    uint8_t* to = memory.view(0, memory.size()).data() + address;
    if (width == 1) {
        std::memset(to, static_cast<uint8_t>(value), bytes);
        return;
    }
    std::array<uint8_t, 4> element{};
    for (unsigned b = 0; b < width; ++b)
        element[b] = static_cast<uint8_t>(value >> (8 * b));
    for (uint64_t i = 0; i < bytes; i += width)
        std::memcpy(to + i, element.data(), width);
}

}  // namespace voxar::machine::detail

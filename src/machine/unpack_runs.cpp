#include "machine/unpack_runs.h"

namespace voxar::machine {

namespace {
constexpr uint8_t kLiteralRun = 0x80;
// A stream that goes round the whole destination segment without reaching end would make the
// loop run for ever on corrupt data; stop it there and report the misuse.
constexpr uint32_t kMostBytesWritten = 0x10000 + 128;
}  // namespace

void UnpackRuns(pc::Machine& pc, uint16_t sourceSegment, uint16_t& sourceOffset,
                uint16_t destinationSegment, uint16_t& destinationOffset, uint16_t count) {
    pc::Memory& memory = pc.memory();
    const auto end = static_cast<uint16_t>(destinationOffset + count);
    uint16_t source = sourceOffset;
    uint16_t destination = destinationOffset;
    auto next_source = [&] { return memory.read8(sourceSegment, source++); };
    auto put = [&](uint8_t value) { memory.write8(destinationSegment, destination++, value); };
    uint32_t written = 0;
    do {
        const uint8_t control = next_source();
        if (control < kLiteralRun) {
            const uint8_t value = next_source();
            for (int i = 0; i <= control; ++i)
                put(value);
            written += control + 1u;
        } else {
            for (int i = 0; i < control - 0x7F; ++i)
                put(next_source());
            written += control - 0x7Fu;
        }
        if (written > kMostBytesWritten) {
            memory.faults().report(pc::MachineError::kServiceMisuse);
            break;
        }
    } while (destination < end);
    sourceOffset = source;
    destinationOffset = destination;
}

}  // namespace voxar::machine

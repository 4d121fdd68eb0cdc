#include "files/module_cells.h"

#include <algorithm>

#include "files/period_table.h"

namespace voxar::files {

uint32_t DecimalValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    return value;
}

uint32_t ModuleTrackCount(std::string_view s) {
    if (s.size() != 4) return 0;
    uint32_t tracks = 0;
    if (s == "M.K.") tracks = 4;
    if (s.substr(2) == "CH") tracks = DecimalValue(s.substr(0, 2));
    if (s.substr(1) == "CHN") tracks = DecimalValue(s.substr(0, 1));
    if (s.substr(0, 3) == "FLT") tracks = DecimalValue(s.substr(3));
    return tracks;
}

uint8_t NoteOfPeriod(uint16_t period) {
    if (period == 0) return 0;
    for (const PeriodRow& row : PeriodTable) {
        const auto* found = std::find(row.begin(), row.end(), period);
        if (found == row.end()) continue;
        const auto index = static_cast<int>(found - row.begin());
        return static_cast<uint8_t>((index / kSemitones + 1) * 16 + index % kSemitones + 1);
    }
    return 0;
}

namespace {

// Song commands (the player's meaning).
constexpr uint8_t kSlideUp = 0x3, kSlideDown = 0x4, kSetVolume = 0x5, kRetrigger = 0xA,
                  kSpeed = 0xB, kFilter = 0xE, kControl = 0xF;
// Parameters of command F.
constexpr uint8_t kNextPattern = 0x01, kStopInstrument = 0x02;

Effect ExtendedEffect(uint8_t x, uint8_t y) {
    switch (x) {
        case 0x0:
            return {kFilter, 0x01};
        case 0x1:
            return {kSlideUp, y};
        case 0x2:
            return {kSlideDown, y};
        case 0x9:
            return {kRetrigger, y};
        case 0xC:
            return {kControl, kStopInstrument};
        default:
            return {};  // E3y..E8y, EAy, EBy, EDy..EFy are dropped
    }
}

}  // namespace

Effect ConvertEffect(uint8_t effect, uint8_t xx) {
    switch (effect) {
        case 0x0:
            return {0, xx};  // arpeggio, unchanged
        case 0x1:
        case 0x2:
            // The low six bits times 8, kept to 8 bits: 20h wraps to 0.
            return {effect == 1 ? kSlideUp : kSlideDown,
                    static_cast<uint8_t>(((xx & 0x3F) * 8) & 0xFF)};
        case 0xB:
        case 0xD:
            return {kControl, kNextPattern};
        case 0xC: {
            if (xx == 0) return {kControl, kStopInstrument};
            // Module volume 0..64 (above 63 counted as 63) as the song's attenuation 15..0.
            const uint32_t v = std::min<uint32_t>(xx, 63);
            return {kSetVolume, static_cast<uint8_t>((63 - v) / 4)};
        }
        case 0xE:
            return ExtendedEffect(static_cast<uint8_t>(xx >> 4), static_cast<uint8_t>(xx & 0xF));
        case 0xF:
            // Module ticks of 50 Hz as ticks of the 70 Hz timer: 7 / 5, to the nearest (7 xx / 5
            // has a fraction of a fifth, never a half). A tempo (above 31) is dropped.
            if (xx > 31) return {};
            return {kSpeed, static_cast<uint8_t>((7 * xx + 2) / 5)};
        default:
            return {};  // 3xx..Axx are dropped
    }
}

song::Cell ConvertModuleCell(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    const auto period = static_cast<uint16_t>((b0 & 0x0F) << 8 | b1);
    const Effect e = ConvertEffect(static_cast<uint8_t>(b2 & 0x0F), b3);
    return {NoteOfPeriod(period), static_cast<uint8_t>((b0 & 0xF0) | (b2 >> 4)), e.command,
            e.parameter};
}

}  // namespace voxar::files

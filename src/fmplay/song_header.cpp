/*
 * Cuts the fixed-position text fields out of a song header and reads each one as hexadecimal.
 */
#include "fmplay/song_header.h"

#include "fmplay/hex_field.h"

namespace voxar::fmplay {

namespace {

uint32_t Field(std::span<const uint8_t, kHeaderBytes> header, size_t offset, size_t digits) {
    return ReadHexField(header.subspan(offset, digits));
}

}  // namespace

SongHeader ParseSongHeader(std::span<const uint8_t, kHeaderBytes> header) {
    SongHeader h;
    // The file holds the count less one: "07" gives 8 tracks, "00" gives 1.
    h.TrackCount = Field(header, 10, 2) + 1;
    h.LastPosition = Field(header, 19, 2);
    h.InstrumentCount = Field(header, 22, 2);
    h.RestartPosition = Field(header, 25, 2);
    h.TimerDivisor = static_cast<uint16_t>(Field(header, 28, 4));
    h.LengthValue = Field(header, 33, 8);
    return h;
}

}  // namespace voxar::fmplay

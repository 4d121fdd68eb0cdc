/*
 * Builds the bytes of the song file and of the sample files. Both take their instrument data from
 * InstrumentRecord, so a sample file and the song hold the same 64 bytes for an instrument.
 * SongFileBytes checks the song's sizes, assembles the body, and only then writes the header,
 * which carries the body's length.
 */
#include "tools/demosong/song_image.h"

#include <stdexcept>
#include <string_view>

#include "files/file_frame.h"
#include "files/hex_fields.h"

namespace voxar::demosong {

namespace {

constexpr size_t kNameLength = 20;
constexpr size_t kOrderEntries = 256;
constexpr uint8_t kFmKind = 2;
constexpr std::string_view kSongMagic = "VOXARL NC ";
constexpr std::string_view kSampleMagic = "VSPL";

// The field is a fixed 20 bytes: a shorter name is padded with zero bytes, and one of exactly 20
// has no terminator.
void PutName(std::string& out, const std::string& name) {
    if (name.size() > kNameLength) throw std::invalid_argument("name too long: " + name);
    out += name;
    out.append(kNameLength - name.size(), '\0');
}

}  // namespace

std::array<uint8_t, kRecordSize> InstrumentRecord(const Instrument& instrument) {
    std::string name;
    PutName(name, instrument.name);
    std::array<uint8_t, kRecordSize> record{};
    for (size_t i = 0; i < kNameLength; ++i)
        record[i] = static_cast<uint8_t>(name[i]);
    const Operator& m = instrument.modulator;
    const Operator& c = instrument.carrier;
    // Thirteen bytes, at offsets 20 to 32; the rest of the record keeps the zeros it was
    // initialised with. The order is the file's layout, with the channel's C0h value stored once
    // for each operator.
    const uint8_t parameters[] = {
        kFmKind, m.r20, m.r40, m.r60, m.r80, instrument.feedback_connection,
        m.rE0,   c.r20, c.r40, c.r60, c.r80, instrument.feedback_connection,
        c.rE0};
    for (size_t i = 0; i < sizeof parameters; ++i)
        record[kNameLength + i] = parameters[i];
    return record;
}

std::string SongFileBytes(const Song& song) {
    if (song.order.empty() || song.order.size() > kOrderEntries || song.patterns.empty() ||
        song.instruments.size() > 255 || song.restart >= static_cast<int>(song.order.size()))
        throw std::invalid_argument("the song does not fit the file's fields");
    std::string body;
    PutName(body, song.name);
    for (size_t p = 0; p < kOrderEntries; ++p)
        body.push_back(static_cast<char>(p < song.order.size() ? song.order[p] : 0));
    for (const Instrument& instrument : song.instruments)
        for (uint8_t byte : InstrumentRecord(instrument))
            body.push_back(static_cast<char>(byte));
    // Row by row, each row's cells in track order.
    for (const Pattern& pattern : song.patterns)
        for (const Row& row : pattern.rows) {
            if (row.size() != static_cast<size_t>(song.tracks))
                throw std::invalid_argument("a row without one cell per track");
            for (const Cell& cell : row)
                body += {static_cast<char>(cell.note), static_cast<char>(cell.instrument),
                         static_cast<char>(cell.effect & 0x0F), static_cast<char>(cell.param)};
        }
    body += files::kFileTrailer;

    std::string header(kSongMagic);
    // Tracks, patterns and positions are stored as the count minus one, so 256 order entries
    // become FF and still fit two digits. Instruments are stored as a plain count, hence the limit
    // of 255 above.
    for (uint32_t value :
         {static_cast<uint32_t>(song.tracks - 1), 0u,
          static_cast<uint32_t>(song.patterns.size() - 1),
          static_cast<uint32_t>(song.order.size() - 1),
          static_cast<uint32_t>(song.instruments.size()), static_cast<uint32_t>(song.restart)})
        header += files::HexField(value, 2) + " ";
    header += files::HexField(song.timer_divisor, 4) + " " +
              files::HexField(static_cast<uint32_t>(body.size()), 8);
    // The header adds up to 50 bytes: 10 of magic, 18 of two-digit fields, 4 + 1 + 8 for divisor
    // and length, 8 blanks and the end mark.
    header += std::string(8, ' ') + files::kEndOfFile;
    return header + body;
}

std::string SampleFileBytes(const Instrument& instrument) {
    std::string file = files::BlankHeader(kSampleMagic);
    for (uint8_t byte : InstrumentRecord(instrument))
        file.push_back(static_cast<char>(byte));
    return file + std::string(files::kFileTrailer);
}

}  // namespace voxar::demosong

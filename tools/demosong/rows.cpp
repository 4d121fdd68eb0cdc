/*
 * Turns the demo's row notation into pattern cells. Write splits a string at whitespace and gives
 * each token one row of a track, reading the note through NoteByte and the effect digits through
 * HexDigit. A token it rejects, or one row too many, throws, and the cells written before that
 * token keep their new values.
 */
#include "tools/demosong/rows.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace voxar::demosong {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument(std::string("not a hexadecimal digit: ") + c);
}

}  // namespace

uint8_t NoteByte(std::string_view name) {
    static constexpr std::string_view kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                  "F#", "G-", "G#", "A-", "A#", "B-"};
    if (name.size() != 3 || name[2] < '0' || name[2] > '7')
        throw std::invalid_argument("not a note: " + std::string(name));
    // The index s counts semitones from C and is stored plus one, so a note byte is never 0, which
    // the slide check reads as no note. C#4 has s = 1 and gives 4 << 4 | 2 = 42h.
    for (int s = 0; s < 12; ++s)
        if (name.substr(0, 2) == kNames[s])
            return static_cast<uint8_t>((name[2] - '0') << 4 | (s + 1));
    throw std::invalid_argument("not a note: " + std::string(name));
}

void Write(Pattern& pattern, int track, int first_row, std::string_view rows, uint8_t instrument) {
    std::istringstream tokens{std::string(rows)};
    std::string token;
    int row = first_row;
    while (tokens >> token) {
        if (row >= kRows) throw std::invalid_argument("rows past the pattern's end: " + token);
        Cell& cell = pattern.at(row++, track);
        if (token == ".") continue;
        if (token == "^") {
            cell.effect = 0xF;
            cell.param = 0x02;
            continue;
        }
        std::string_view rest = token;
        // The dot of .:200 only holds the place of a note. With it gone the text before the colon
        // is empty, and the cell's note and instrument stay as they were.
        if (rest.front() == '.') rest.remove_prefix(1);
        const size_t effect_at = rest.find(':');
        std::string_view note = rest.substr(0, effect_at);
        if (!note.empty()) {
            const size_t at = note.find('@');
            cell.note = NoteByte(note.substr(0, at));
            cell.instrument =
                at == std::string_view::npos
                    ? instrument
                    : static_cast<uint8_t>(std::stoi(std::string(note.substr(at + 1))));
        }
        if (effect_at != std::string_view::npos) {
            const std::string_view effect = rest.substr(effect_at + 1);
            if (effect.size() != 3) throw std::invalid_argument("not an effect: " + token);
            cell.effect = static_cast<uint8_t>(HexDigit(effect[0]));
            cell.param = static_cast<uint8_t>(HexDigit(effect[1]) << 4 | HexDigit(effect[2]));
        }
    }
}

}  // namespace voxar::demosong

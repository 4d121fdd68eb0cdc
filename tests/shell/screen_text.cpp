/*
 * Reads text back from a 320 x 200 screen of one byte per pixel, and paints, copies and compares
 * areas of it. Reading tries the glyphs of the small font against each cell; the panel, status and
 * name readers do this at fixed places. Painting uses the same cell geometry, so painted text can
 * be read back. Area bounds are inclusive, and callers must keep areas and painted text within the
 * screen.
 */
#include "screen_text.h"

#include "host/test_files.h"
#include "machine/tiny_font.h"

namespace voxar::shell::testing {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The glyph's row bits for columns 0, 1, 2 (left, middle, right).
constexpr uint8_t kColumnBits[3] = {0x40, 0x10, 0x04};

// A match is exact both ways: the glyph's pixels must have the colour and the others in the cell
// must not, the gap on the right included. At scale 2 a cell is 8 pixels wide: columns 0 to 5
// carry the glyph, 6 and 7 the gap. Only the width scales; the height stays five rows.
bool CellMatches(const Screen& screen, int x, int y, int scale, uint8_t colour, unsigned code) {
    for (int row = 0; row < 5; ++row) {
        uint8_t bits = machine::TinyFont[code * machine::kTinyFontRows + row];
        for (int column = 0; column < 4 * scale; ++column) {
            int glyph_column = column / scale;
            bool set = glyph_column < 3 && (bits & kColumnBits[glyph_column]) != 0;
            int px = x + column, py = y + row;
            // A cell that runs off the right or bottom edge matches no code, so TextAt gives '?'
            // for it.
            if (px >= kWidth || py >= kHeight) return false;
            bool coloured = screen[py * kWidth + px] == colour;
            if (set != coloured) return false;
        }
    }
    return true;
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

std::optional<Screen> ReadShot(const std::string& path) {
    auto png = host::testing::ReadPng(path);
    if (!png || png->width != kWidth || png->height != kHeight) return std::nullopt;
    return png->pixels;
}

Screen ScreenOf(const pc::Pc& pc) {
    return ScreenOf(pc.memory());
}

Screen ScreenOf(const pc::Memory& memory) {
    auto view = memory.view(pc::Memory::kScreenBase, kWidth * kHeight);
    return Screen(view.begin(), view.end());
}

std::string TextAt(const Screen& screen, int x, int y, int count, int scale, uint8_t colour) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        int cell_x = x + 4 * scale * i;
        char found = '?';
        // The blank first, then the printable codes, so that a glyph shared by several codes
        // (letters have no lower-case glyphs) reads as its plain form.
        for (unsigned n = 0; n < 256; ++n) {
            // n = 0 gives 32, the space; n = 223 gives 255, and n = 224 wraps to code 0.
            unsigned code = (n + ' ') % 256;
            if (CellMatches(screen, cell_x, y, scale, colour, code)) {
                found = static_cast<char>(code);
                break;
            }
        }
        text.push_back(found);
    }
    return text;
}

// Sets only the glyph's own pixels and leaves the background as it was, so the cells must be free
// of the text colour beforehand if TextAt is to read them back.
void PaintText(Screen& screen, int x, int y, std::string_view text, int scale, uint8_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<uint8_t>(text[i]);
        for (int row = 0; row < 5; ++row) {
            uint8_t bits = machine::TinyFont[code * machine::kTinyFontRows + row];
            for (int column = 0; column < 3 * scale; ++column)
                if (bits & kColumnBits[column / scale])
                    screen[(y + row) * kWidth + x + 4 * scale * static_cast<int>(i) + column] =
                        colour;
        }
    }
}

void CopyArea(Screen& to, ui::layout::Point at, const Screen& from, ui::layout::Rect area) {
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x)
            to[(at.y + y - area.top) * kWidth + at.x + x - area.left] = from[y * kWidth + x];
}

void FillArea(Screen& screen, ui::layout::Rect area, uint8_t colour) {
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x)
            screen[y * kWidth + x] = colour;
}

void XorArea(Screen& screen, ui::layout::Rect area, uint8_t value) {
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x)
            screen[y * kWidth + x] ^= value;
}

// The values lie 11 pixels apart, from y = 3 for row 0 to y = 80 for row 7. Blanks aren't trimmed,
// so each value keeps three characters.
PanelValues Panel(const Screen& screen) {
    PanelValues values;
    for (int row = 0; row < 8; ++row)
        values[row] = TextAt(screen, 75, 11 * row + 3, 3, 1, 0);
    return values;
}

std::string StatusLine(const Screen& screen) {
    return TrimmedRight(TextAt(screen, 59, 111, 65, 1, 12));  // 260 pixels at scale 1
}

std::string NameLine(const Screen& screen) {
    return TrimmedRight(TextAt(screen, 43, 101, 26, 2, 12));  // 208 pixels at scale 2
}

// True when each pixel in the area is its old value XOR 3: a 12 must have become 15. An unchanged
// pixel fails.
bool XoredIn(const Screen& now, const Screen& before, ui::layout::Rect r) {
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            if (now[y * kWidth + x] != (before[y * kWidth + x] ^ 3)) return false;
    return true;
}

bool SameIn(const Screen& now, const Screen& before, ui::layout::Rect r) {
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            if (now[y * kWidth + x] != before[y * kWidth + x]) return false;
    return true;
}

std::string Differences(const Screen& now, const Screen& expected) {
    std::string listed;
    int count = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        if (now[i] == expected[i]) continue;
        // Every difference is counted but only the first eight are listed, which keeps the message
        // short when a whole screen differs.
        if (++count <= 8)
            listed += " (" + std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth) +
                      "): " + std::to_string(now[i]) + " not " + std::to_string(expected[i]);
    }
    return count == 0 ? "none" : std::to_string(count) + " pixels differ:" + listed;
}

}  // namespace voxar::shell::testing

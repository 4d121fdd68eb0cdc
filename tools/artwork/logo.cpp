#include "logo.h"

#include <array>
#include <string_view>

#include "palette.h"
#include "widgets.h"

namespace voxar::artwork {

namespace {

constexpr int kGlyphColumns = 7;
constexpr int kGlyphRows = 7;
using Glyph = std::array<std::string_view, kGlyphRows>;

// Letters drawn two cells thick; each cell becomes kCell x kCell pixels.
constexpr Glyph kV = {"##...##", "##...##", "##...##", ".##.##.", ".##.##.", "..###..", "...#..."};
constexpr Glyph kO = {".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."};
constexpr Glyph kX = {"##...##", ".##.##.", "..###..", "...#...", "..###..", ".##.##.", "##...##"};
constexpr Glyph kA = {"..###..", ".##.##.", "##...##", "##...##", "#######", "##...##", "##...##"};
constexpr Glyph kR = {"######.", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##"};
constexpr std::array<const Glyph*, 5> kLetters = {&kV, &kO, &kX, &kA, &kR};

constexpr int kCell = 3;
constexpr int kLetterWidth = kGlyphColumns * kCell;
constexpr int kLetterHeight = kGlyphRows * kCell;
constexpr int kLetterGap = 5;

bool InLetter(const Glyph& glyph, int x, int y, int cell = kCell) {
    if (x < 0 || y < 0 || x >= kGlyphColumns * cell || y >= kGlyphRows * cell) return false;
    return glyph[static_cast<size_t>(y / cell)][static_cast<size_t>(x / cell)] == '#';
}

// Chrome: bright at the top, a dark horizon a little below the middle, light again below it.
uint8_t ChromeShade(int y) {
    constexpr std::array<int, kLetterHeight> kShadeByLine = {0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3,
                                                             4, 4, 4, 5, 5, 5, 5, 1, 1, 2};
    return static_cast<uint8_t>(ink::kChrome + kShadeByLine[static_cast<size_t>(y)]);
}

// The letter's outline: every pixel outside it that touches it, diagonals included.
void DrawOutline(Canvas& canvas, const Glyph& glyph, Point at, int cell) {
    const int width = kGlyphColumns * cell;
    const int height = kGlyphRows * cell;
    for (int y = -1; y <= height; ++y)
        for (int x = -1; x <= width; ++x) {
            if (InLetter(glyph, x, y, cell)) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    touches = touches || InLetter(glyph, x + dx, y + dy, cell);
            if (touches) canvas.set(at.x + x, at.y + y, ink::kOutline);
        }
}

void DrawLetter(Canvas& canvas, const Glyph& glyph, Point at) {
    // Shadow two pixels down and right, then the outline around the letter, then the letter.
    for (int y = -1; y <= kLetterHeight + 2; ++y)
        for (int x = -1; x <= kLetterWidth + 2; ++x)
            if (InLetter(glyph, x - 2, y - 2) && !InLetter(glyph, x, y))
                canvas.set(at.x + x, at.y + y, ink::kLogoShadow);
    DrawOutline(canvas, glyph, at, kCell);
    for (int y = 0; y < kLetterHeight; ++y)
        for (int x = 0; x < kLetterWidth; ++x)
            if (InLetter(glyph, x, y)) canvas.set(at.x + x, at.y + y, ChromeShade(y));
}

}  // namespace

void DrawLogoMark(Canvas& canvas, Point at) {
    // The plate, its scan lines, then the logo's V two pixels a cell with its outline; the chrome
    // shades follow the logo's, line for line scaled to the smaller letter.
    constexpr int kMarkCell = 2;
    canvas.fill(RectAt(at.x, at.y, kLogoMarkSize, kLogoMarkSize), ink::kDisplay);
    for (int y = 1; y < kLogoMarkSize; y += 3)
        canvas.horizontalLine(at.x, at.x + kLogoMarkSize - 1, at.y + y, ink::kGridLine);
    const Point letter = {at.x + 1, at.y + 1};
    DrawOutline(canvas, kV, letter, kMarkCell);
    for (int y = 0; y < kGlyphRows * kMarkCell; ++y)
        for (int x = 0; x < kGlyphColumns * kMarkCell; ++x)
            if (InLetter(kV, x, y, kMarkCell))
                canvas.set(letter.x + x, letter.y + y, ChromeShade(y * kCell / kMarkCell));
}

void DrawLogo(Canvas& canvas, Rect plate) {
    SunkenBox(canvas, plate, ink::kDisplay);
    // Faint horizontal scan lines give the plate some depth.
    for (int y = plate.top + 1; y <= plate.bottom; y += 3)
        canvas.horizontalLine(plate.left, plate.right, y, ink::kGridLine);

    constexpr int kWordWidth = static_cast<int>(kLetters.size()) * kLetterWidth +
                               (static_cast<int>(kLetters.size()) - 1) * kLetterGap;
    constexpr std::string_view kSubtitle = "FM TRACKER";
    constexpr std::string_view kVersion = "2.4";
    const int subtitle_width = TextWidth(kSubtitle);
    const int total = kWordWidth + 8 + subtitle_width;
    const int left = plate.left + (plate.width() - total) / 2;
    const int top = plate.top + (plate.height() - kLetterHeight) / 2 - 1;
    for (size_t i = 0; i < kLetters.size(); ++i)
        DrawLetter(canvas, *kLetters[i],
                   {left + static_cast<int>(i) * (kLetterWidth + kLetterGap), top});

    const int subtitle_x = left + kWordWidth + 8;
    canvas.text({subtitle_x, top + kLetterHeight - 12}, kSubtitle, ink::kYellow);
    canvas.text({subtitle_x + subtitle_width - TextWidth(kVersion), top + kLetterHeight - 5},
                kVersion, ink::kPale);
}

}  // namespace voxar::artwork

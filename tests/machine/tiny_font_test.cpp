// The tiny font drawn pixel by pixel against its glyph table.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "machine/tiny_font.h"
#include "machine_test_support.h"

namespace voxar::machine {
namespace {

using testing::Bytes;
using testing::Poke;

using Rows = std::array<const char*, 5>;

// The glyphs as drawn: # set, . clear. Every other code is blank; a..z look like A..Z.
const std::map<uint8_t, Rows> kGlyphTable = {
    {0x0A, {"###", "###", "###", "###", "###"}}, {0x10, {"#..", "##.", "###", "##.", "#.."}},
    {0x11, {"..#", ".##", "###", ".##", "..#"}}, {0x21, {".#.", ".#.", ".#.", "...", ".#."}},
    {0x22, {"#.#", "#.#", "...", "...", "..."}}, {0x23, {".#.", "###", ".#.", "###", ".#."}},
    {0x24, {".##", "##.", ".#.", ".##", "##."}}, {0x25, {"#.#", "..#", ".#.", "#..", "#.#"}},
    {0x26, {".#.", "#.#", ".#.", "#.#", ".##"}}, {0x27, {".#.", ".#.", "#..", "...", "..."}},
    {0x28, {".##", "#..", "#..", "#..", ".##"}}, {0x29, {"##.", "..#", "..#", "..#", "##."}},
    {0x2A, {"#.#", ".#.", "###", ".#.", "#.#"}}, {0x2B, {".#.", ".#.", "###", ".#.", ".#."}},
    {0x2C, {"...", "...", ".#.", ".#.", "#.."}}, {0x2D, {"...", "...", "###", "...", "..."}},
    {0x2E, {"...", "...", "...", "...", ".#."}}, {0x2F, {"..#", "..#", ".#.", "#..", "#.."}},
    {0x30, {"###", "#.#", "#.#", "#.#", "###"}}, {0x31, {".#.", "##.", ".#.", ".#.", "###"}},
    {0x32, {"###", "..#", "###", "#..", "###"}}, {0x33, {"###", "..#", ".##", "..#", "###"}},
    {0x34, {"#..", "#..", "###", "..#", "..#"}}, {0x35, {"###", "#..", "###", "..#", "###"}},
    {0x36, {"###", "#..", "###", "#.#", "###"}}, {0x37, {"###", "..#", "..#", "..#", "..#"}},
    {0x38, {"###", "#.#", "###", "#.#", "###"}}, {0x39, {"###", "#.#", "###", "..#", "###"}},
    {0x3A, {"...", ".#.", "...", ".#.", "..."}}, {0x3B, {".#.", "...", ".#.", ".#.", "#.."}},
    {0x3C, {"..#", ".#.", "#..", ".#.", "..#"}}, {0x3D, {"...", "###", "...", "###", "..."}},
    {0x3E, {"#..", ".#.", "..#", ".#.", "#.."}}, {0x3F, {".#.", "#.#", "..#", ".#.", ".#."}},
    {0x40, {".##", "#..", "##.", "#.#", "###"}}, {0x41, {"###", "#.#", "###", "#.#", "#.#"}},
    {0x42, {"##.", "#.#", "##.", "#.#", "##."}}, {0x43, {"###", "#..", "#..", "#..", "###"}},
    {0x44, {"##.", "#.#", "#.#", "#.#", "##."}}, {0x45, {"###", "#..", "##.", "#..", "###"}},
    {0x46, {"###", "#..", "##.", "#..", "#.."}}, {0x47, {"###", "#..", "#..", "#.#", "###"}},
    {0x48, {"#.#", "#.#", "###", "#.#", "#.#"}}, {0x49, {"###", ".#.", ".#.", ".#.", "###"}},
    {0x4A, {"..#", "..#", "..#", "#.#", "###"}}, {0x4B, {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {0x4C, {"#..", "#..", "#..", "#..", "###"}}, {0x4D, {"#.#", "###", "#.#", "#.#", "#.#"}},
    {0x4E, {"###", "#.#", "#.#", "#.#", "#.#"}}, {0x4F, {".#.", "#.#", "#.#", "#.#", ".#."}},
    {0x50, {"###", "#.#", "###", "#..", "#.."}}, {0x51, {"###", "#.#", "###", "..#", "..#"}},
    {0x52, {"###", "#.#", "##.", "#.#", "#.#"}}, {0x53, {".##", "#..", ".#.", "..#", "##."}},
    {0x54, {"###", ".#.", ".#.", ".#.", ".#."}}, {0x55, {"#.#", "#.#", "#.#", "#.#", "###"}},
    {0x56, {"#.#", "#.#", "#.#", "#.#", ".#."}}, {0x57, {"#.#", "#.#", "#.#", "###", "#.#"}},
    {0x58, {"#.#", "#.#", ".#.", "#.#", "#.#"}}, {0x59, {"#.#", "#.#", "###", ".#.", ".#."}},
    {0x5A, {"###", "..#", ".#.", "#..", "###"}}, {0x5B, {"##.", "#..", "#..", "#..", "##."}},
    {0x5C, {"#..", "#..", ".#.", "..#", "..#"}}, {0x5D, {".##", "..#", "..#", "..#", ".##"}},
    {0x5E, {".#.", "#.#", "...", "...", "..."}}, {0x5F, {"...", "...", "...", "...", "###"}},
    {0x60, {".#.", ".#.", "..#", "...", "..."}}, {0x7B, {".##", ".#.", "#..", ".#.", ".##"}},
    {0x7C, {".#.", ".#.", ".#.", ".#.", ".#."}}, {0x7D, {"##.", ".#.", "..#", ".#.", "##."}},
    {0x7E, {"#.#", ".#.", "...", "...", "..."}}, {0x7F, {".#.", "#.#", "#.#", "#.#", "###"}},
    {0xDB, {"###", "###", "###", "###", "###"}}, {0xF8, {".#.", "#.#", ".#.", "...", "..."}},
};

// Gives the expected rows for a character code. Lower-case letters are folded first, so 61h looks
// up 41h, while 7Bh lies past z and keeps its own glyph. A code without a table entry comes back
// as five blank rows, which still take up a character cell in Expected.
Rows GlyphOf(unsigned code) {
    if (code >= 'a' && code <= 'z') code = code - 'a' + 'A';
    auto it = kGlyphTable.find(static_cast<uint8_t>(code));
    return it == kGlyphTable.end() ? Rows{"...", "...", "...", "...", "..."} : it->second;
}

constexpr uint16_t kTarget = 0x5000;  // an off-screen surface, pitch 320
constexpr uint16_t kText = 0x3000;
// Not zero, so that a stray write of zero is noticed as well.
constexpr uint8_t kBackground = 0xE7;
constexpr uint8_t kColour = 0x2C;

// Draws text into a whole 64 KB segment and predicts the result independently from the glyph
// table. Tests call Draw, then compare Actual with Expected; since the full segment is compared, a
// pixel set anywhere else fails too. Expected assumes an untouched background, so a test that
// draws again must call Clear in between.
struct Surface : ::testing::Test {
    Surface() { Clear(); }
    void Clear() { Poke(pc, kTarget * 16u, std::string(0x10000, static_cast<char>(kBackground))); }
    // Stores the string with the zero byte that ends it, then packs scale and colour into one
    // word: scale 2 gives 022Ch. The text segment lies outside the target, so it never shows up in
    // the comparison.
    void Draw(const std::string& text, uint16_t x, uint16_t y, uint8_t scale) {
        Poke(pc, kText * 16u, text + '\0');
        DrawTinyText(pc, kText, 0, x, y, static_cast<uint16_t>(scale << 8 | kColour), kTarget);
    }
    // The surface as expected after drawing `codes` at (x, y), by the glyph table.
    std::string Expected(const std::string& codes, uint16_t x, uint16_t y, unsigned scale) {
        std::string surface(0x10000, static_cast<char>(kBackground));
        for (size_t i = 0; i < codes.size(); ++i) {
            const Rows rows = GlyphOf(static_cast<uint8_t>(codes[i]));
            // Rows are not multiplied by the scale; only the column position, the column width and
            // the advance are. At scale 0 the innermost loop does not run and the surface stays
            // background.
            for (unsigned r = 0; r < 5; ++r)
                for (unsigned column = 0; column < 3; ++column)
                    if (rows[r][column] == '#')
                        for (unsigned p = 0; p < scale; ++p) {
                            // The cast to 16 bits makes the address wrap at the segment's end.
                            // Example: the second character at (10, 20), scale 2, column 1, starts
                            // at 20 * 320 + 10 + 8 + 2 = 6420, which is x = 20.
                            auto at = static_cast<uint16_t>((y + r) * 320 + x + 4 * scale * i +
                                                            column * scale + p);
                            surface[at] = static_cast<char>(kColour);
                        }
        }
        return surface;
    }
    std::string Actual() const { return Bytes(pc, kTarget * 16u, 0x10000); }
    pc::Pc pc;
};

TEST_F(Surface, EveryGlyphMatchesTheTableAtScalesZeroOneAndTwo) {
    for (unsigned scale : {0u, 1u, 2u}) {  // scale 0 draws nothing
        // Starts at 1 because code 0 ends the string. Code 0Ah is included: it is expected as a
        // solid block, not as a line break.
        for (unsigned code = 1; code < 256; ++code) {
            const std::string text(1, static_cast<char>(code));
            Draw(text, 100, 50, static_cast<uint8_t>(scale));
            // An assertion that stops the test at the first mismatch, since each failure compares
            // two 64 KB strings.
            ASSERT_EQ(Actual(), Expected(text, 100, 50, scale))
                << "code " << code << " scale " << scale;
            Clear();
        }
    }
}

TEST_F(Surface, ScaleWidensColumnsAndTheAdvanceButNotRows) {
    // "0": a 3x5 box with a hollow middle column in rows 2-4; the next glyph starts 4 x scale on.
    for (unsigned scale : {1u, 2u, 3u}) {
        Draw("01", 10, 20, static_cast<uint8_t>(scale));
        EXPECT_EQ(Actual(), Expected("01", 10, 20, scale)) << scale;
        // Reads single pixels at positions worked out by hand, so a mistake shared by Expected and
        // the drawing code would still be caught. At scale 3 the "0" ends at x = 18, the gap
        // starts at 19, and the "1" has its cell at 22 and its first set pixel at 25.
        const auto pixel = [&](unsigned x, unsigned y) {
            return pc.memory().read8(kTarget * 16u + y * 320 + x);
        };
        EXPECT_EQ(pixel(10 + 3 * scale - 1, 20), kColour);      // right edge of row 1
        EXPECT_EQ(pixel(10 + 3 * scale, 20), kBackground);      // the gap column
        EXPECT_EQ(pixel(10 + scale, 21), kBackground);          // the hollow middle
        EXPECT_EQ(pixel(10 + 4 * scale + scale, 20), kColour);  // "1" starts 4 x scale on
        EXPECT_EQ(pixel(10, 25), kBackground);                  // five rows only
        Clear();
    }
}

TEST_F(Surface, NothingIsDrawnForScaleZeroOrAnEmptyString) {
    // No Clear is needed between the two calls, as neither may change anything. The second has a
    // valid scale, so only the empty string can keep it from drawing.
    Draw("HELLO", 0, 0, 0);
    Draw("", 0, 0, 2);
    EXPECT_EQ(Actual(), std::string(0x10000, static_cast<char>(kBackground)));
}

TEST_F(Surface, TextIsNotClippedButRunsOnThroughTheSegment) {
    // Past x = 319 the address just advances onto the next row...
    Draw("A8", 316, 10, 1);
    // "A" covers x 316 to 318 and 319 is the gap, so "8" begins at 10 * 320 + 320, which is x = 0
    // of row 11.
    EXPECT_EQ(Actual(), Expected("A8", 316, 10, 1));
    EXPECT_EQ(pc.memory().read8(kTarget * 16u + 11 * 320 + 0), kColour);  // "8" row 1, left
    Clear();
    // ...and below the segment's end it wraps to its start.
    Draw("W", 0, 203, 2);
    // Rows 203 and 204 still fit in the segment. Row 205 starts at 65600, which wraps to offset
    // 64.
    EXPECT_EQ(Actual(), Expected("W", 0, 203, 2));
    EXPECT_EQ(pc.memory().read8(kTarget * 16u + (205 * 320 - 0x10000)), kColour);
}

TEST_F(Surface, ColourIsTheLowByteAndBackgroundStaysUntouched) {
    // The explicit length keeps the terminator in the string; built from the literal alone it
    // would stop before the zero.
    Poke(pc, kText * 16u, std::string("Z\0", 2));
    // Calls the routine directly because Draw always uses kColour. The word 0107h means scale 1
    // and colour 7, so a routine that wrote the high byte would leave 1 here.
    DrawTinyText(pc, kText, 0, 0, 0, 0x0107, kTarget);
    EXPECT_EQ(pc.memory().read8(kTarget * 16u), 7);
    EXPECT_EQ(pc.memory().read8(kTarget * 16u + 320), kBackground);  // row 2 of Z: ..#
    EXPECT_EQ(pc.memory().read8(kTarget * 16u + 322), 7);
}

}  // namespace
}  // namespace voxar::machine

#pragma once
// The look every picture shares: raised bevelled buttons, sunken boxes and wells, arrow buttons,
// window frames and title bars.
#include <string_view>

#include "canvas.h"
#include "palette.h"

namespace voxar::artwork {

// A raised face filling `face`: light top and left edges, dark bottom and right ones, teal inside.
// XOR-ing it with 3 swaps the edges and darkens the face: the button looks pressed in.
void RaisedFace(Canvas& canvas, Rect face);

// A labelled button. Where the click zone is larger than the part that gets highlighted, the face
// is the highlighted part and the rest of the zone its drop shadow.
void Button(Canvas& canvas, Rect zone, Rect face, std::string_view label,
            uint8_t labelColour = ink::kBlack);
inline void Button(Canvas& canvas, Rect zone, std::string_view label,
                   uint8_t labelColour = ink::kBlack) {
    Button(canvas, zone, zone, label, labelColour);
}

// A box whose inside the program fills and writes: a dark top and left edge and a light bottom
// and right edge drawn one pixel outside `inside`, which is filled with `colour`.
void SunkenBox(Canvas& canvas, Rect inside, uint8_t colour = ink::kBackground);

// The box of a value, name or list that the program clears (`clear`, filled with the background)
// and writes into: one pixel of margin at the left, top and bottom, the text's own blank last
// column serving at the right.
void ValueBox(Canvas& canvas, Rect clear);

enum class Arrow { kUp, kDown };
// A triangle centred in `within`: base width odd, pointing up or down.
void ArrowGlyph(Canvas& canvas, Rect within, Arrow arrow, uint8_t colour);
void ArrowButton(Canvas& canvas, Rect zone, Arrow arrow, uint8_t colour = ink::kBlack);

// A window: a one-pixel outline on `outer`, a raised bevel inside it, teal within.
void WindowFrame(Canvas& canvas, Rect outer);
// A dark title bar with a centred caption (none when empty).
void TitleBar(Canvas& canvas, Rect bar, std::string_view caption, int scale = 1);

}  // namespace voxar::artwork

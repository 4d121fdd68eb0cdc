/*
 * Draws the bevelled controls as layers of fills and one-pixel lines straight onto the caller's
 * canvas, keeping no state between calls. Later strokes cover earlier ones, so the order inside a
 * function decides the colour of shared pixels. Buttons, arrow buttons and window frames build on
 * the raised face, value boxes on the sunken one.
 */
#include "widgets.h"

#include <algorithm>

namespace voxar::artwork {

void RaisedFace(Canvas& canvas, Rect face) {
    canvas.fill(face, ink::kBackground);
    canvas.horizontalLine(face.left, face.right, face.top, ink::kBevelLight);
    canvas.verticalLine(face.left, face.top, face.bottom, ink::kBevelLight);
    // Drawn after the light edges, so the top-right and bottom-left corners end up dark.
    canvas.horizontalLine(face.left, face.right, face.bottom, ink::kBevelDark);
    canvas.verticalLine(face.right, face.top, face.bottom, ink::kBevelDark);
}

void Button(Canvas& canvas, Rect zone, Rect face, std::string_view label, uint8_t labelColour) {
    // Filled before the face, so it stays visible only where the zone extends past it.
    canvas.fill(zone, ink::kOutline);
    RaisedFace(canvas, face);
    // Inside the bevel: one line off the top edge, so a 9-line face centres 5 lines exactly.
    const Rect inner{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    canvas.text(CentredText(inner, label), label, labelColour);
}

void SunkenBox(Canvas& canvas, Rect inside, uint8_t colour) {
    const Rect edge{inside.left - 1, inside.top - 1, inside.right + 1, inside.bottom + 1};
    canvas.horizontalLine(edge.left, edge.right, edge.top, ink::kBevelDark);
    canvas.verticalLine(edge.left, edge.top, edge.bottom, ink::kBevelDark);
    canvas.horizontalLine(edge.left, edge.right, edge.bottom, ink::kBevelLight);
    // Starts one row down to keep the top-right corner dark.
    canvas.verticalLine(edge.right, edge.top + 1, edge.bottom, ink::kBevelLight);
    canvas.fill(inside, colour);
}

void ValueBox(Canvas& canvas, Rect clear) {
    SunkenBox(canvas, {clear.left - 1, clear.top - 1, clear.right, clear.bottom + 1});
}

void ArrowGlyph(Canvas& canvas, Rect within, Arrow arrow, uint8_t colour) {
    // Width 12 gives min(9, 7) = 7: four rows of 1, 3, 5 and 7 pixels. The odd base centres each
    // row on one column; at width 3 the height becomes 0 and nothing is drawn.
    int base = std::min(within.width() - 3, 7);
    if (base % 2 == 0) --base;
    const int height = (base + 1) / 2;
    const int left = within.left + (within.width() - base) / 2;
    const int top = within.top + (within.height() - height) / 2;
    for (int row = 0; row < height; ++row) {
        const int half = arrow == Arrow::kUp ? row : height - 1 - row;
        const int centre = left + base / 2;
        canvas.horizontalLine(centre - half, centre + half, top + row, colour);
    }
}

void ArrowButton(Canvas& canvas, Rect zone, Arrow arrow, uint8_t colour) {
    RaisedFace(canvas, zone);
    ArrowGlyph(canvas, zone, arrow, colour);
}

void WindowFrame(Canvas& canvas, Rect outer) {
    canvas.fill(outer, ink::kOutline);
    RaisedFace(canvas, {outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1});
}

void TitleBar(Canvas& canvas, Rect bar, std::string_view caption, int scale) {
    canvas.fill(bar, ink::kTitleBar);
    canvas.horizontalLine(bar.left, bar.right, bar.bottom, ink::kBevelDark);
    // Text goes on last, over the bar's fill and dark bottom line.
    if (!caption.empty()) canvas.text(CentredText(bar, caption, scale), caption, ink::kText, scale);
}

}  // namespace voxar::artwork
